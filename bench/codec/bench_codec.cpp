// Codec speed against msgpack-cxx on the same bytes, in the same run, and the cost of a value
// that arrives in 4 KB chunks against the same value in one piece. Prints BENCH and RATIO lines.
//
// Decoding is compared with the reference's zero-copy unpack (texts as views of the input, as
// ours keeps them) followed by the UTF-8 check ours must make of every text; the ratios against
// the bare zero-copy unpack and against its copying mode are printed beside it.

#include "transport/msgpack_codec.h"
#include "transport/msgpack_detail.h"
#include "transport/streaming_msgpack_deserializer.h"

#include <msgpack.hpp>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

// A realistic page: a view of columns of rows, each row a text, a subtitle and a button.
// Four controls per row.
Value controlTree(int controls, qint64 &nextId)
{
    auto text = [&](const QString &value, double size) {
        return Value(ValueMap{{"_c", "Text"}, {"_i", nextId++}, {"value", value}, {"size", size},
                              {"color", "onSurface"}});
    };
    ValueList columns;
    const int rows = controls / 4;
    const int rowsPerColumn = 100;
    for (int c = 0; c * rowsPerColumn < rows; ++c) {
        ValueList rowList;
        for (int r = c * rowsPerColumn; r < std::min(rows, (c + 1) * rowsPerColumn); ++r) {
            const qint64 rowId = nextId++;
            ValueList children{
                text(QStringLiteral("Item number %1").arg(r), 14.0),
                text(QStringLiteral("Details for item %1 — ünïcode too").arg(r), 12.0),
                Value(ValueMap{{"_c", "Button"}, {"_i", nextId++}, {"text", "Open"}, {"on_click", true},
                               {"icon", "open_in_new"}, {"disabled", false}}),
            };
            rowList.append(ValueMap{{"_c", "Row"}, {"_i", rowId}, {"spacing", 8.0},
                                    {"alignment", "spaceBetween"}, {"controls", children}});
        }
        columns.append(ValueMap{{"_c", "Column"}, {"_i", nextId++}, {"spacing", 4.0}, {"expand", true},
                                {"scroll", "auto"}, {"controls", rowList}});
    }
    return ValueMap{{"_c", "View"}, {"_i", nextId++}, {"route", "/"}, {"padding", 10},
                    {"controls", columns}};
}

Value registrationAnswer(int controls)
{
    qint64 id = 3;
    const Value view = controlTree(controls, id);
    ValueMap pagePatch{{"route", "/"}, {"title", "Benchmark"}, {"theme_mode", "light"},
                       {"views", ValueList{view}}};
    return ValueList{1, ValueMap{{"session_id", "c0ffee"}, {"page_patch", pagePatch}, {"error", Value()}}};
}

Value bigTextPatch()
{
    QByteArray text;
    text.reserve(1 << 20);
    while (text.size() < (1 << 20) - 64)
        text += "Lorem ipsum dolor sit amet, consectetur adipiscing elit — ångström. ";
    return ValueList{2, ValueMap{{"id", 42}, {"patch", ValueList{ValueList{0}, ValueList{0, 0, "value",
                                                                               Value::fromUtf8(text)}}}}};
}

QByteArray smallPatches(int count)
{
    QByteArray stream;
    for (int i = 0; i < count; ++i)
        encodeMsgpack(ValueList{2, ValueMap{{"id", 100 + i % 50},
                                            {"patch", ValueList{ValueList{0}, ValueList{0, 0, "value",
                                                                                  QStringLiteral("tick %1").arg(i)},
                                                                ValueList{0, 0, "opacity", 0.5}}}}},
                      stream);
    return stream;
}

// Converts a value into a msgpack-cxx object in `zone`: the reference packer's input.
msgpack::object toObject(const Value &v, msgpack::zone &zone)
{
    switch (v.type()) {
    case Value::Type::Nil: return msgpack::object();
    case Value::Type::Bool: return msgpack::object(v.toBool());
    case Value::Type::Int: return msgpack::object(int64_t(v.toInt()));
    case Value::Type::Double: return msgpack::object(v.toDouble());
    case Value::Type::String: {
        const QByteArrayView s = v.utf8();
        char *p = static_cast<char *>(zone.allocate_align(size_t(s.size()) + 1));
        std::memcpy(p, s.data(), size_t(s.size()));
        msgpack::object o;
        o.type = msgpack::type::STR;
        o.via.str.ptr = p;
        o.via.str.size = uint32_t(s.size());
        return o;
    }
    case Value::Type::List: {
        const ValueList &list = v.list();
        msgpack::object o;
        o.type = msgpack::type::ARRAY;
        o.via.array.size = uint32_t(list.size());
        o.via.array.ptr = static_cast<msgpack::object *>(
            zone.allocate_align(sizeof(msgpack::object) * size_t(list.size() + 1)));
        for (qsizetype i = 0; i < list.size(); ++i)
            o.via.array.ptr[i] = toObject(list[i], zone);
        return o;
    }
    case Value::Type::Map: {
        const ValueMap &map = v.map();
        msgpack::object o;
        o.type = msgpack::type::MAP;
        o.via.map.size = uint32_t(map.size());
        o.via.map.ptr = static_cast<msgpack::object_kv *>(
            zone.allocate_align(sizeof(msgpack::object_kv) * size_t(map.size() + 1)));
        for (qsizetype i = 0; i < map.size(); ++i) {
            o.via.map.ptr[i].key = toObject(map.at(i).first, zone);
            o.via.map.ptr[i].val = toObject(map.at(i).second, zone);
        }
        return o;
    }
    default: return msgpack::object();
    }
}

// What our decoder does beyond the reference's zero-copy unpack: every text must be well-formed
// UTF-8. The same checker runs over the reference's texts, so both sides do the same work.
bool textsValid(const msgpack::object &o)
{
    switch (o.type) {
    case msgpack::type::STR:
        return msgpack_detail::isValidUtf8(reinterpret_cast<const uchar *>(o.via.str.ptr), qsizetype(o.via.str.size));
    case msgpack::type::ARRAY:
        for (uint32_t i = 0; i < o.via.array.size; ++i)
            if (!textsValid(o.via.array.ptr[i]))
                return false;
        return true;
    case msgpack::type::MAP:
        for (uint32_t i = 0; i < o.via.map.size; ++i)
            if (!textsValid(o.via.map.ptr[i].key) || !textsValid(o.via.map.ptr[i].val))
                return false;
        return true;
    default: return true;
    }
}

// Best of `reps` runs, in microseconds of this thread's processor time: the machine is
// shared, and wall-clock time would count the waits for a core.
double threadMicros()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

double bestOf(int reps, const std::function<void()> &run)
{
    double best = 1e300;
    for (int i = 0; i < reps; ++i) {
        const double start = threadMicros();
        run();
        best = std::min(best, threadMicros() - start);
    }
    return best;
}

struct Input {
    const char *name;
    QByteArray bytes;
    Value value;
    int reps;
};

size_t g_sink = 0; // keeps results observable so nothing is optimised away

} // namespace

int main(int argc, char **argv)
{
    // Freed memory stays in the process. Otherwise whichever side runs after a large free pays
    // the page faults of growing the heap again, and the ratios measure the order of the runs
    // rather than the codecs; a long-running client sees the warm heap too.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);

    // An argument limits the run to the inputs whose name contains it.
    const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    std::vector<Input> inputs;
    {
        const Value page = registrationAnswer(10000);
        inputs.push_back({"registration_10k", encodeMsgpack(page), page, 30});
        const Value text = bigTextPatch();
        inputs.push_back({"text_1mb", encodeMsgpack(text), text, 60});
        const QByteArray stream = smallPatches(10000);
        inputs.push_back({"patches_10k", stream, Value(), 30});
    }

    // Overall figures: total time over the inputs, and the geometric mean of the per-input
    // ratios, which does not let the slowest input outweigh the others.
    double oursDecodeTotal = 0, refDecodeTotal = 0, oursEncodeTotal = 0, refEncodeTotal = 0;
    double decodeLogSum = 0, encodeLogSum = 0;
    int measured = 0;
    for (Input &in : inputs) {
        if (!only.isEmpty() && !QByteArray(in.name).contains(only))
            continue;
        const bool stream = in.value.isNil();
        std::printf("BENCH codec_%s_bytes %lld bytes\n", in.name, static_cast<long long>(in.bytes.size()));

        // Decoding: all values of the bytes, results kept until the timing ends.
        const double ours = bestOf(in.reps, [&] {
            StreamingMsgpackDeserializer d;
            d.addChunk(in.bytes);
            const ValueList values = d.decodeMessages();
            g_sink += size_t(values.size());
        });
        const double ref = bestOf(in.reps, [&] {
            std::vector<msgpack::object_handle> handles;
            std::size_t off = 0;
            while (off < size_t(in.bytes.size()))
                handles.push_back(msgpack::unpack(in.bytes.constData(), size_t(in.bytes.size()), off));
            g_sink += handles.size();
        });
        // The fair reference: texts and bin values as views of the input, as ours hands them out.
        auto zeroCopy = [&](bool checkTexts) {
            return bestOf(in.reps, [&] {
                std::vector<msgpack::object_handle> handles;
                std::size_t off = 0;
                auto always = [](msgpack::type::object_type, std::size_t, void *) { return true; };
                while (off < size_t(in.bytes.size())) {
                    handles.push_back(
                        msgpack::unpack(in.bytes.constData(), size_t(in.bytes.size()), off, always));
                    if (checkTexts && !textsValid(handles.back().get()))
                        std::abort();
                }
                g_sink += handles.size();
            });
        };
        const double refView = zeroCopy(false);
        const double refViewChecked = zeroCopy(true);
        std::printf("BENCH decode_%s_ours %.1f us\n", in.name, ours);
        std::printf("BENCH decode_%s_msgpack_cxx %.1f us\n", in.name, ref);
        std::printf("BENCH decode_%s_msgpack_cxx_zero_copy %.1f us\n", in.name, refView);
        std::printf("BENCH decode_%s_msgpack_cxx_zero_copy_utf8_checked %.1f us\n", in.name, refViewChecked);
        std::printf("RATIO decode_vs_msgpack_cxx_%s %.3f\n", in.name, ours / refViewChecked);
        std::printf("RATIO decode_vs_msgpack_cxx_unchecked_%s %.3f\n", in.name, ours / refView);
        std::printf("RATIO decode_vs_msgpack_cxx_copying_%s %.3f\n", in.name, ours / ref);
        oursDecodeTotal += ours;
        refDecodeTotal += refViewChecked;
        decodeLogSum += std::log(ours / refViewChecked);
        ++measured;

        // Encoding: the same values; the reference packs equivalent msgpack objects.
        ValueList values;
        if (stream) {
            StreamingMsgpackDeserializer d;
            d.addChunk(in.bytes);
            values = d.decodeMessages();
        } else {
            values = {in.value};
        }
        msgpack::zone zone;
        std::vector<msgpack::object> objects;
        for (const Value &v : values)
            objects.push_back(toObject(v, zone));
        const double oursEnc = bestOf(in.reps, [&] {
            QByteArray out;
            for (const Value &v : values)
                encodeMsgpack(v, out);
            g_sink += size_t(out.size());
        });
        const double refEnc = bestOf(in.reps, [&] {
            msgpack::sbuffer out;
            for (const msgpack::object &o : objects)
                msgpack::pack(out, o);
            g_sink += out.size();
        });
        std::printf("BENCH encode_%s_ours %.1f us\n", in.name, oursEnc);
        std::printf("BENCH encode_%s_msgpack_cxx %.1f us\n", in.name, refEnc);
        std::printf("RATIO encode_vs_msgpack_cxx_%s %.3f\n", in.name, oursEnc / refEnc);
        oursEncodeTotal += oursEnc;
        refEncodeTotal += refEnc;
        encodeLogSum += std::log(oursEnc / refEnc);
    }
    std::printf("RATIO decode_vs_msgpack_cxx %.3f\n", oursDecodeTotal / refDecodeTotal);
    std::printf("RATIO encode_vs_msgpack_cxx %.3f\n", oursEncodeTotal / refEncodeTotal);
    if (measured) {
        std::printf("RATIO decode_vs_msgpack_cxx_geomean %.3f\n", std::exp(decodeLogSum / measured));
        std::printf("RATIO encode_vs_msgpack_cxx_geomean %.3f\n", std::exp(encodeLogSum / measured));
    }

    // One value of about 10 MB, whole against 4 KB chunks.
    const QByteArray big = encodeMsgpack(registrationAnswer(140000));
    std::printf("BENCH stream_value_bytes %lld bytes\n", static_cast<long long>(big.size()));
    const double whole = bestOf(5, [&] {
        StreamingMsgpackDeserializer d;
        d.addChunk(big);
        g_sink += size_t(d.decodeMessages().size());
    });
    const double chunked = bestOf(5, [&] {
        StreamingMsgpackDeserializer d;
        size_t got = 0;
        for (qsizetype at = 0; at < big.size(); at += 4096) {
            d.addChunk(big.mid(at, 4096));
            got += size_t(d.decodeMessages().size());
        }
        g_sink += got;
    });
    std::printf("BENCH stream_oneshot %.1f us\n", whole);
    std::printf("BENCH stream_4k_chunks %.1f us\n", chunked);
    std::printf("RATIO stream_4k_chunks_vs_oneshot %.3f\n", chunked / whole);
    return g_sink == 0 ? 1 : 0;
}

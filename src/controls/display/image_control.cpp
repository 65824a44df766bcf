// Image: a raster or SVG picture from bytes, an asset, a file or a web address, fitted into its
// box; "error_content" takes its place when it cannot be loaded.

#include "controls/display/display_controls.h"
#include "controls/display/image_view.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "models/diagnostics.h"
#include "models/errors.h"

namespace {

// Returns a fade only when a placeholder or either animation is given. Each side then keeps its
// default (250 ms in, 150 ms out) unless its value parses as an animation.
std::optional<ImageLayout::Fade> fadeOf(const Control &c)
{
    const Value in = c.get("fade_in_animation"), out = c.get("placeholder_fade_out_animation");
    if (c.get("placeholder_src").isNil() && in.isNil() && out.isNil())
        return std::nullopt;
    ImageLayout::Fade fade;
    if (auto a = ui::animation(in))
        fade.in = *a;
    if (auto a = ui::animation(out))
        fade.out = *a;
    return fade;
}

class ImageControl : public ItemControlView<ImageLayout> {
public:
    using ItemControlView::ItemControlView;

    void build() override
    {
        // Error content is attached before the source is resolved, so a failure can show it. A
        // source that cannot be read only throws when no error_content child exists.
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Image build: %1").arg(c.id()));
        const Value src = c.get("src");
        if (src.isNil())
            throw StateError(QStringLiteral("Image must have \"src\" specified."));
        m_item->setErrorContent(buildWidget("error_content"));
        const ResolvedImage resolved = resolveImageSource(src, c);
        if (!resolved.error.isEmpty()) {
            if (!c.child("error_content"))
                throw StateError(QStringLiteral("Error decoding src\n") + resolved.error);
            m_item->showFailure();
            return;
        }
        // A missing source or an empty one (empty bytes or text) is an error even when
        // error_content exists.
        if (!resolved.source || resolved.empty)
            throw StateError(QStringLiteral("A valid src value must be specified."));

        const ColorScheme &scheme = theme().scheme;
        ImageSettings settings;
        settings.fit = parseBoxFit(c.get("fit"));
        settings.alignment = parseAlignment(c.get("alignment"), Alignment::center()).value_or(Alignment::center());
        settings.repeat = parseImageRepeat(c.get("repeat"));
        if (auto color = ui::color(c.get("color"), &scheme))
            settings.color = ColorFilter{*color, parseBlendMode(c.get("color_blend_mode")).value_or(BlendMode::SrcIn)};
        settings.filterQuality = parseFilterQuality(c.get("filter_quality"));
        settings.antiAlias = c.getBool("anti_alias");
        settings.borderRadius = parseBorderRadius(c.get("border_radius"));
        // A missing cache size gives 0, which leaves that side to follow the aspect ratio; 0x0
        // decodes at the image's own size.
        settings.decodeSize = QSize(int(c.getInt("cache_width", 0)), int(c.getInt("cache_height", 0)));
        m_item->setSettings(settings);
        m_item->setFade(fadeOf(c));

        std::optional<ImageRef> placeholder;
        if (const Value p = c.get("placeholder_src"); !p.isNil())
            placeholder = resolveImageSource(p, c).source;
        m_item->setPlaceholder(placeholder, parseBoxFit(c.get("placeholder_fit")));

        // Settings are applied before the source because setSource loads with their decode size.
        m_item->setSource(*resolved.source, c.getBool("gapless_playback"));
        // Inline raster bytes decode during load, so their failure is known here and raised as an
        // error. A failure of any other kind is left to the error content, or nothing is shown.
        if (m_item->loader()->failed() && resolved.source->kind == ImageRef::Kind::Bytes)
            throw StateError(QStringLiteral("Error decoding base64: ") + m_item->loader()->error());

        describe(c);
    }

private:
    // A labelled picture is a graphic to assistive tools; others are not shown to them.
    void describe(const Control &c)
    {
        const auto label = c.getOptionalString("semantics_label");
        // A rebuild that drops the label or excludes semantics deletes any earlier node, so a node
        // exists only while a non-empty label is set.
        if (c.getBool("exclude_from_semantics") || !label || label->isEmpty()) {
            delete m_node;
            m_node = nullptr;
            return;
        }
        if (!m_node)
            m_node = context()->createVisual(QStringLiteral("SemanticsNode"), m_item);
        accessibility::describe(m_node, {.role = QAccessible::Graphic, .name = *label, .focusable = false});
    }

    QQuickItem *m_node = nullptr;
};

} // namespace

std::unique_ptr<ControlView> createImageControl(ControlWidget *widget)
{
    return std::make_unique<ImageControl>(widget);
}

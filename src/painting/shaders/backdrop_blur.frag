#version 440
// One pass of a Gaussian blur along one axis (the backdrop blur runs it twice: across, then
// down), optionally cut to a rounded rectangle or a circle. "area" places this item in the
// source texture (offset, then scale), so the source may reach beyond the item: the blur reads
// what lies around it. "texel" is one logical pixel along the pass's axis in source coordinates.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texel;
    float sigma;     // in logical pixels
    vec4 area;       // offset (xy) and scale (zw) of this item in the source
    vec2 boxSize;    // the cut's size in logical pixels; zero: no cut
    vec4 radii;      // top-left, top-right, bottom-right, bottom-left
    float circle;    // 1: cut to the largest centred circle instead
};
layout(binding = 1) uniform sampler2D source;

// At most this many taps on each side; wider blurs spread them out.
const int kTaps = 32;

float coverage(vec2 p)
{
    if (boxSize.x <= 0.0)
        return 1.0;
    vec2 half_ = boxSize * 0.5;
    vec2 q = p - half_;
    if (circle > 0.5)
        return clamp(0.5 - (length(q) - min(half_.x, half_.y)), 0.0, 1.0);
    float r = q.x < 0.0 ? (q.y < 0.0 ? radii.x : radii.w) : (q.y < 0.0 ? radii.y : radii.z);
    r = min(r, min(half_.x, half_.y));
    vec2 e = abs(q) - half_ + r;
    float dist = length(max(e, 0.0)) + min(max(e.x, e.y), 0.0) - r;
    return clamp(0.5 - dist, 0.0, 1.0);
}

void main()
{
    vec2 uv = area.xy + qt_TexCoord0 * area.zw;
    vec4 color;
    if (sigma < 0.25) {
        color = texture(source, uv);
    } else {
        float reach = ceil(3.0 * sigma);
        float stride = max(1.0, reach / float(kTaps));
        float total = 0.0;
        color = vec4(0.0);
        for (int i = -kTaps; i <= kTaps; ++i) {
            float x = float(i) * stride;
            if (abs(x) > reach)
                continue;
            float w = exp(-(x * x) / (2.0 * sigma * sigma));
            color += w * texture(source, uv + x * texel);
            total += w;
        }
        color /= total;
    }
    fragColor = color * coverage(qt_TexCoord0 * boxSize) * qt_Opacity;
}

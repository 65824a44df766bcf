#version 440
// Blends a mask (the source: a gradient) with content (the destination) by one of the blend
// modes, in premultiplied colors, then clips the result to a rounded rectangle. "mode" is the
// position of the mode in BlendMode (src/props/enums.h). "sweep" shifts where the mask is read
// (a moving highlight); the mask's edge colors continue beyond it.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float mode;
    vec2 sweep;
    vec2 boxSize;
    vec4 radii; // top-left, top-right, bottom-right, bottom-left
};
layout(binding = 1) uniform sampler2D content;
layout(binding = 2) uniform sampler2D mask;

float lum(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }

vec3 clipColor(vec3 c)
{
    float l = lum(c);
    float n = min(min(c.r, c.g), c.b);
    float x = max(max(c.r, c.g), c.b);
    if (n < 0.0) c = l + (c - l) * l / max(l - n, 1e-6);
    if (x > 1.0) c = l + (c - l) * (1.0 - l) / max(x - l, 1e-6);
    return c;
}

vec3 setLum(vec3 c, float l) { return clipColor(c + (l - lum(c))); }

float sat(vec3 c) { return max(max(c.r, c.g), c.b) - min(min(c.r, c.g), c.b); }

vec3 setSat(vec3 c, float s)
{
    float mn = min(min(c.r, c.g), c.b);
    float mx = max(max(c.r, c.g), c.b);
    return mx > mn ? (c - mn) * s / (mx - mn) : vec3(0.0);
}

float dodge(float s, float d)
{
    if (d == 0.0) return 0.0;
    if (s >= 1.0) return 1.0;
    return min(1.0, d / (1.0 - s));
}

float burn(float s, float d)
{
    if (d >= 1.0) return 1.0;
    if (s <= 0.0) return 0.0;
    return 1.0 - min(1.0, (1.0 - d) / s);
}

float softLight(float s, float d)
{
    if (s <= 0.5) return d - (1.0 - 2.0 * s) * d * (1.0 - d);
    float g = d <= 0.25 ? ((16.0 * d - 12.0) * d + 4.0) * d : sqrt(d);
    return d + (2.0 * s - 1.0) * (g - d);
}

float hardLight(float s, float d) { return s <= 0.5 ? 2.0 * s * d : 1.0 - 2.0 * (1.0 - s) * (1.0 - d); }

// The blend function of the advanced modes, on unpremultiplied colors.
vec3 blendColors(int m, vec3 s, vec3 d)
{
    if (m == 15) return vec3(hardLight(d.r, s.r), hardLight(d.g, s.g), hardLight(d.b, s.b)); // overlay
    if (m == 16) return min(s, d);                                                              // darken
    if (m == 17) return max(s, d);                                                              // lighten
    if (m == 18) return vec3(dodge(s.r, d.r), dodge(s.g, d.g), dodge(s.b, d.b));
    if (m == 19) return vec3(burn(s.r, d.r), burn(s.g, d.g), burn(s.b, d.b));
    if (m == 20) return vec3(hardLight(s.r, d.r), hardLight(s.g, d.g), hardLight(s.b, d.b));
    if (m == 21) return vec3(softLight(s.r, d.r), softLight(s.g, d.g), softLight(s.b, d.b));
    if (m == 22) return abs(s - d);                                                             // difference
    if (m == 23) return s + d - 2.0 * s * d;                                                    // exclusion
    if (m == 24) return s * d;                                                                  // multiply
    if (m == 25) return setLum(setSat(s, sat(d)), lum(d));                                      // hue
    if (m == 26) return setLum(setSat(d, sat(s)), lum(d));                                      // saturation
    if (m == 27) return setLum(s, lum(d));                                                      // color
    return setLum(d, lum(s));                                                                   // luminosity
}

vec4 blend(int m, vec4 s, vec4 d)
{
    switch (m) {
    case 0: return vec4(0.0);                               // clear
    case 1: return s;                                       // src
    case 2: return d;                                       // dst
    case 3: return s + d * (1.0 - s.a);                     // srcOver
    case 4: return d + s * (1.0 - d.a);                     // dstOver
    case 5: return s * d.a;                                 // srcIn
    case 6: return d * s.a;                                 // dstIn
    case 7: return s * (1.0 - d.a);                         // srcOut
    case 8: return d * (1.0 - s.a);                         // dstOut
    case 9: return s * d.a + d * (1.0 - s.a);               // srcATop
    case 10: return d * s.a + s * (1.0 - d.a);              // dstATop
    case 11: return s * (1.0 - d.a) + d * (1.0 - s.a);      // xor
    case 12: return min(s + d, vec4(1.0));                  // plus
    case 13: return s * d;                                  // modulate
    case 14: return s + d - s * d;                          // screen
    default: break;
    }
    vec3 cs = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
    vec3 cd = d.a > 0.0 ? d.rgb / d.a : vec3(0.0);
    vec3 rgb = (1.0 - d.a) * s.rgb + (1.0 - s.a) * d.rgb + s.a * d.a * blendColors(m, cs, cd);
    return vec4(rgb, s.a + d.a - s.a * d.a);
}

// 1 inside the rounded rectangle of the box, 0 outside, smoothed over a pixel.
float roundedCoverage(vec2 p)
{
    vec2 half_ = boxSize * 0.5;
    vec2 q = p - half_;
    float r = q.x < 0.0 ? (q.y < 0.0 ? radii.x : radii.w) : (q.y < 0.0 ? radii.y : radii.z);
    r = min(r, min(half_.x, half_.y));
    vec2 e = abs(q) - half_ + r;
    float dist = length(max(e, 0.0)) + min(max(e.x, e.y), 0.0) - r;
    return clamp(0.5 - dist, 0.0, 1.0);
}

void main()
{
    vec4 d = texture(content, qt_TexCoord0);
    vec4 s = texture(mask, clamp(qt_TexCoord0 - sweep, vec2(0.0), vec2(1.0)));
    fragColor = blend(int(mode + 0.5), s, d) * roundedCoverage(qt_TexCoord0 * boxSize) * qt_Opacity;
}

// AppBar and CupertinoAppBar: the top bar of a view. The Material bar (leading, title, actions,
// the app bar theme, a lifted color while the body scrolls under it) and the iOS-style bar
// (centred or large title, back chevron with the previous title, trailing; it carries its title
// across page transitions and blurs what shows through a see-through background), which also
// draws an "AppBar" on an iOS-style page. Without "leading", the bar offers the view's drawer
// (menu button) or a back button when the view is not the first one; the back button asks the
// view to go back, as the back keys do. The texts of the Material bar's leading element and
// actions start from its toolbar text style.

#include "controls/navigation/nav_support.h"
#include "controls/navigation/navigation_controls.h"
#include "controls/page/page_frame.h"
#include "controls/page/page_support.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/default_text_style.h"
#include "framework/render_context.h"
#include "framework/scrolling/scroll_area.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/borders.h"
#include "props/text_style.h"
#include "props/theme.h"

#include <QMatrix4x4>
#include <QPointer>
#include <QQuickItem>

namespace {

// Blur radius for what shows through a see-through iOS-style bar: buildCupertino sets it on the
// surface's "blur" only when the background is partly transparent, and sets 0 otherwise.
constexpr qreal kBarBlurSigma = 10; // of what shows through a see-through iOS-style bar

// Leading at the start, actions at the end, the title between them (centred in the whole bar
// when asked, as far as the sides allow).
class ToolbarLayout : public LayoutItem {
public:
    // Any of the three slots may be null, and performLayout then skips it; apply() must run after
    // they change, so the new set becomes the layout's children.
    LayoutItem *leading = nullptr, *title = nullptr, *actions = nullptr;
    // leadingWidth is the least width the leading slot takes, even when its item is narrower.
    // spacing keeps the title away from the leading slot (and from the sides when the title is
    // large).
    qreal height = 56, leadingWidth = 56, spacing = 16;
    qreal titleShift = 0; // toward the end, while the bar carries its title across routes
    // largeTitle puts the title in a second band of largeHeight under the bar's row, instead of
    // between leading and actions.
    bool center = false, rtl = false, largeTitle = false;
    qreal largeHeight = 52;
    // Only the left and right edges are read, to inset the whole row; top and bottom are ignored.
    QMarginsF padding;
    void apply()
    {
        // Re-sets the children from the current slots and asks for a new layout, so a slot that
        // was set to null is dropped.
        setLayoutChildren({leading, title, actions});
        markNeedsLayout();
    }

protected:
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        // Takes the full bounded width, or the minimum width when the width is unbounded.
        const qreal w = c.hasBoundedWidth() ? c.maxWidth : c.minWidth;
        const qreal barH = height;
        // The title band adds to the row, e.g. 44 + 52 = 96 for a large iOS-style title.
        const qreal total = barH + (largeTitle ? largeHeight : 0);
        const qreal inner = w - padding.left() - padding.right();
        qreal start = 0, end = 0;
        auto place = [&](LayoutItem *item, qreal x, qreal width, qreal y, qreal h) {
            // x counts from the start edge inside the padding; in right-to-left it is mirrored
            // from the right, e.g. w 400, right padding 16, x 0, width 56 gives left 328. The item
            // is centred vertically in the band y..y+h.
            const qreal left = rtl ? w - padding.right() - x - width : padding.left() + x;
            item->setPosition({left, y + (h - item->height()) / 2});
        };
        if (leading) {
            // The slot is at least leadingWidth wide and the item is centred in it; with
            // leadingWidth 0 (iOS-style) the slot is just the item's own width.
            leading->layout({0, leadingWidth, 0, barH});
            const qreal lw = std::max(leadingWidth, leading->width());
            place(leading, (lw - leading->width()) / 2, leading->width(), 0, barH);
            start = lw;
        }
        if (actions) {
            // Actions get whatever is left after the leading slot, sit flush at the inner end, and
            // their width becomes the end reserve.
            const qreal aw = actions->layout({0, std::max<qreal>(0, inner - start), 0, barH}).width();
            place(actions, inner - aw, aw, 0, barH);
            end = aw;
        }
        if (title) {
            if (largeTitle) {
                // A large title spans the inner width less spacing on both sides, in the band
                // under the bar.
                title->layout({0, std::max<qreal>(0, inner - 2 * spacing), 0, largeHeight});
                place(title, spacing, title->width(), barH, largeHeight);
            } else {
                // Room between the two sides, e.g. inner 400, start 56, end 96, spacing 16 gives
                // 400 − 56 − 96 − 32 = 216.
                const qreal room = std::max<qreal>(0, inner - start - end - 2 * spacing * (start > 0 || !leading ? 1 : 0));
                title->layout({0, room, 0, barH});
                qreal x = start + (leading ? spacing : spacing);
                // Centred in the whole bar, then clamped between the leading slot and the last x
                // where the title still fits before the actions. The max keeps that range valid
                // when the title does not fit, e.g. inner 400, title 100, start 56, end 96: ideal
                // 150, range 56..204, so 150.
                if (center)
                    x = std::clamp((inner - title->width()) / 2, start, std::max(start, inner - end - title->width()));
                // The route shift is added after centring, so a page transition moves the title
                // without changing the room it was given.
                place(title, x + titleShift, title->width(), 0, barH);
            }
        }
        // Height is the bar row plus any large-title band, within the constraints.
        return c.constrain({w, total});
    }
};

// Moves an item by an offset without touching its position (which its layout owns).
class Shift : public QQuickTransform {
public:
    using QQuickTransform::QQuickTransform;
    void setOffset(QPointF offset)
    {
        // Repaints only when the offset really changes.
        if (offset != m_offset) {
            m_offset = offset;
            update();
        }
    }
    // Qt applies this translation on top of the item's position, so the layout that sets the
    // position and the route step that sets the offset never overwrite each other.
    void applyTo(QMatrix4x4 *matrix) const override { matrix->translate(float(m_offset.x()), float(m_offset.y())); }

private:
    QPointF m_offset;
};

class AppBarControl : public ControlView, public RouteStepTarget {
public:
    // Builds the fixed tree once: the bar box with its surface look behind it, the toolbar inside
    // it, the actions row and the leading button under the toolbar, and the glyph and label leaves
    // inside the button. Each build only refills this tree.
    explicit AppBarControl(ControlWidget *widget) : ControlView(widget)
    {
        m_bar = new BoxLayout;
        adoptItem(m_bar);
        // m_look is the surface whose color, elevation, shadow, border, blur and corner radius
        // both build paths set.
        m_look = context()->createVisual(QStringLiteral("BarSurface"), m_bar, {});
        m_bar->setBackground(m_look);
        m_toolbar = new ToolbarLayout;
        m_toolbar->setParent(m_bar);
        m_bar->setChild(m_toolbar);
        m_actions = new FlexLayout;
        m_actions->setParent(m_toolbar);
        // The action is read from m_leadingKind at click time, so each rebuild that changes the
        // implied leading also changes what the button does. Other events from the surface are
        // ignored.
        m_button = buttons::makeSurface(this, m_toolbar, [this](const QString &name, const QVariant &) {
            if (name != QLatin1String("click"))
                return;
            if (ViewHandle *view = enclosingViewHandle(this->widget())) {
                if (m_leadingKind == Leading::Menu)
                    view->openDrawer(false);
                else if (m_leadingKind == Leading::Back)
                    view->handleBack();
            }
        });
        m_buttonGlyph = std::make_unique<nav::Leaf>(context(), m_button.box);
        m_backLabel = std::make_unique<nav::Leaf>(context(), m_button.box);
        m_buttonRow = new FlexLayout;
        m_buttonRow->setParent(m_button.box);
        // Appended to the bar, so applyStep can move the whole bar against the page's slide.
        m_shift = new Shift(m_bar);
        m_shift->appendToItem(m_bar);
    }
    ~AppBarControl() override
    {
        // Clears the default text style this view set on its widget, then frees the leaves before
        // the button box they live in, and the layouts in the reverse of the order the constructor
        // nested them.
        dropDefaultTextStyle(widget());
        m_buttonGlyph.reset();
        m_backLabel.reset();
        m_impliedTitle.reset();
        delete m_buttonRow;
        delete m_button.box;
        delete m_actions;
        delete m_toolbar;
        delete m_bar;
    }
    LayoutItem *item() const override { return m_bar; }
    Decorations decorations() const override { return Decorations::Base; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("%1 build: %2").arg(c.type()).arg(c.id()));
        // The bar takes the iOS-style look when it is a CupertinoAppBar or when its enclosing page
        // uses the Cupertino design.
        const ControlPtr page = enclosingPage(control());
        const bool cupertino = c.type() == QLatin1String("CupertinoAppBar")
                               || (page && pageContext(*page, context()->backend).design == PageDesign::Cupertino);
        // A bar below the top of the screen does not pad for a status bar; a desktop window has
        // none, so the flag is only checked.
        if (const Value secondary = c.get("secondary"); !secondary.isNil() && !secondary.isBool())
            throw VornError(QStringLiteral("AppBar.secondary must be a bool, not %1").arg(secondary.typeName()));
        // Runs on every build, because the enclosing view's body scroll area can differ from the
        // one followed before.
        followScroll();
        m_cupertino = cupertino;
        if (cupertino) {
            // The iOS-style bar sets no toolbar text style, so any style left by an earlier
            // Material build is cleared.
            setDefaultTextStyle(widget(), std::nullopt);
            buildCupertino(c);
        } else {
            // A Material bar does not follow route transitions, so any stored frame is reset to
            // the default.
            m_step = {};
            buildMaterial(c);
        }
        // Applied after the build, because buildCupertino sets the toolbar's opacity back to 1 and
        // the current transition frame must override it.
        applyStep();
    }

    // The iOS-style bar across a page transition: it stays in place on screen while its page
    // slides; the title of the bar coming on top moves in from the end as the covered bar's title
    // moves off toward its back button, the contents cross-fade and the new bar's background
    // fades in over the old one. Coming back after a pop, the title returns from the back
    // button's side.
    bool followsRoutes() const override
    {
        // Only iOS-style bars take part, and they do unless "transition_between_routes" is false.
        return m_cupertino && control()->getBool("transition_between_routes", true);
    }
    void routeStep(const RouteStep &step) override
    {
        // Keeps the latest frame, so a later rebuild can apply it again.
        m_step = step;
        applyStep();
    }

private:
    enum class Leading { None, Back, Menu };

    // The implied leading button: the drawer's menu, else back when the view is not the first.
    Leading impliedLeading(const Control &c, bool allowMenu) const
    {
        if (!c.getBool("automatically_imply_leading", true))
            return Leading::None;
        const ViewHandle *view = enclosingViewHandle(widget());
        if (!view)
            return Leading::None;
        // Only the Material bar offers the drawer; the iOS-style bar passes false, so it implies a
        // back button or nothing.
        if (allowMenu && view->hasDrawer(false))
            return Leading::Menu;
        return view->impliesBackButton() ? Leading::Back : Leading::None;
    }

    LayoutItem *leadingButton(Leading kind, const QColor &color, const QString &text, bool cupertino)
    {
        // Stored before the early return, so with no leading the button's click does nothing.
        m_leadingKind = kind;
        if (kind == Leading::None)
            return nullptr;
        const char *icon = kind == Leading::Menu ? "menu" : cupertino ? "arrow_back_ios" : "arrow_back";
        QList<LayoutItem *> kids{m_buttonGlyph->show(nav::glyphProps(nav::materialGlyph(icon), 24, color))};
        // The previous page's title sits next to the chevron only on the iOS-style bar. Otherwise
        // the label is dropped, so a stale title does not linger.
        if (cupertino && !text.isEmpty())
            kids.append(m_backLabel->show(nav::textProps(text, 17, 400, color, theme().fontFamily)));
        else
            m_backLabel->drop();
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.mainSizeMin = true;
        p.rtl = widget()->isRtl();
        m_buttonRow->setParams(p);
        m_buttonRow->setLayoutChildren(kids);
        m_button.box->setChild(m_buttonRow);
        // Touch target of at least 32 (iOS-style) or 48 (Material), with padding to match.
        m_button.box->setMinSize({cupertino ? 32.0 : 48.0, cupertino ? 32.0 : 48.0});
        m_button.box->setPadding(cupertino ? QMarginsF(4, 0, 4, 0) : QMarginsF(12, 12, 12, 12));
        // Material hover and press overlays are 8% and 10% of the content color; the iOS-style
        // button keeps them transparent and fades to 0.4 opacity when pressed instead.
        QColor hover = color, press = color;
        hover.setAlphaF(cupertino ? 0 : 0.08f);
        press.setAlphaF(cupertino ? 0 : 0.10f);
        m_button.set({{"containerColor", QColor(Qt::transparent)},
                      {"radius", cupertino ? 8.0 : -1.0},
                      {"overlayColors", QVariantList{QColor(Qt::transparent), hover, hover, press}},
                      {"pressedOpacity", cupertino ? 0.4 : 1.0},
                      {"focusColor", color}});
        // Assistive tools hear the button by its kind.
        accessibility::describe(m_button.look, {.role = QAccessible::Button,
                                                .name = kind == Leading::Menu ? QStringLiteral("Open navigation menu")
                                                                              : QStringLiteral("Back")});
        return m_button.box;
    }

    LayoutItem *actionsRow(const char *property, qreal spacing)
    {
        // Returns null when there are no actions, so the toolbar reserves no space at the end.
        const QList<ControlWidget *> actions = buildWidgets(property);
        if (actions.isEmpty())
            return nullptr;
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.mainSizeMin = true;
        p.spacing = spacing;
        p.rtl = widget()->isRtl();
        m_actions->setParams(p);
        m_actions->setLayoutChildren(QList<LayoutItem *>(actions.begin(), actions.end()));
        return m_actions;
    }

    void buildMaterial(const Control &c)
    {
        // Each value comes from the control's own property, then from the app bar theme, then from
        // a fixed default.
        const UiTheme &t = theme();
        const ColorScheme &s = t.scheme;
        const ComponentTheme ct = t.material.component("appbar_theme");
        const QColor fg = ui::color(c.get("color"), &s).value_or(ct.get<QColor>("color").value_or(s.onSurface));
        const QColor bg = ui::color(c.get("bgcolor"), &s).value_or(ct.get<QColor>("bgcolor").value_or(s.surface));
        const qreal elevation = ui::number(c.get("elevation")).value_or(ct.get<double>("elevation").value_or(0));
        const qreal onScroll = ui::number(c.get("elevation_on_scroll")).value_or(ct.get<double>("elevation_on_scroll").value_or(3));
        // Lifted only while content is under the bar and "elevation_on_scroll" is above 0, e.g.
        // elevation 0 and on-scroll 3 gives 3 while lifted and 0 at rest.
        const bool lifted = m_scrolledUnder && onScroll > 0;
        // A lifted Material 3 bar takes the container color (the surface tinted by elevation).
        const QColor surface = lifted && !c.has("bgcolor") && !ct.get<QColor>("bgcolor") ? s.surfaceContainer : bg;
        widget()->setContentColor(fg);

        // Title style layers: TitleLarge in the bar's foreground, then the themed style, then the
        // control's own; each merge overrides the one before.
        TextStyle titleStyle = t.material.textTheme.style(TextTheme::TitleLarge);
        titleStyle.color = fg;
        if (auto themed = ct.get<TextStyle>("title_text_style"))
            titleStyle = titleStyle.merge(*themed);
        if (auto own = getTextStyle(c, "title_text_style", &s))
            titleStyle = titleStyle.merge(*own);

        // The texts of the leading element and the actions start from the toolbar style.
        std::optional<TextStyle> toolbarStyle = ct.get<TextStyle>("toolbar_text_style");
        if (auto own = getTextStyle(c, "toolbar_text_style", &s))
            toolbarStyle = toolbarStyle ? toolbarStyle->merge(*own) : *own;
        setDefaultTextStyle(widget(), toolbarStyle);

        const ControlWidget *leadingWidget = buildWidget("leading");
        LayoutItem *leading = leadingWidget ? const_cast<ControlWidget *>(leadingWidget)
                                            : leadingButton(impliedLeading(c, true), fg, {}, false);
        // A caller's leading replaces the implied button, so the button's click must not act.
        if (leadingWidget)
            m_leadingKind = Leading::None;
        m_toolbar->leading = leading;
        m_toolbar->title = titleOf(c, titleStyle);
        m_toolbar->actions = actionsRow("actions", 0);
        m_toolbar->height = ui::number(c.get("toolbar_height")).value_or(ct.get<double>("toolbar_height").value_or(56));
        // Unlike the other sizes, "leading_width" has no theme fallback.
        m_toolbar->leadingWidth = ui::number(c.get("leading_width")).value_or(56);
        m_toolbar->spacing = ui::number(c.get("title_spacing")).value_or(ct.get<double>("title_spacing").value_or(16));
        m_toolbar->center = c.has("center_title") ? c.getBool("center_title") : ct.get<bool>("center_title").value_or(false);
        m_toolbar->rtl = widget()->isRtl();
        m_toolbar->largeTitle = false;
        // Reset on every build; the right inset is set only when actions exist, with 4 as the
        // default.
        m_toolbar->padding = QMarginsF(0, 0, 0, 0);
        if (m_toolbar->actions)
            m_toolbar->padding.setRight(ui::insets(c.get("actions_padding"), ct.get<QMarginsF>("actions_padding").value_or(QMarginsF(0, 0, 4, 0))).right());
        m_toolbar->setOpacity(ui::number(c.get("toolbar_opacity")).value_or(1));
        m_toolbar->apply();
        // "force_material_transparency" drops both the surface color and its shadow.
        const bool transparent = c.getBool("force_material_transparency");
        m_look->setProperty("color", transparent ? QColor(Qt::transparent) : surface);
        // While lifted, the larger of the two elevations applies.
        m_look->setProperty("elevation", transparent ? 0 : (lifted ? std::max(elevation, onScroll) : elevation));
        m_look->setProperty("shadowColor", ui::color(c.get("shadow_color"), &s).value_or(ct.get<QColor>("shadow_color").value_or(s.shadow)));
        m_look->setProperty("borderColor", QColor(Qt::transparent));
        m_look->setProperty("blur", 0.0);
        const std::optional<OutlinedBorder> shape = parseShape(c.get("shape"), &s, ct.get<OutlinedBorder>("shape"));
        // No shape gives square corners; a stadium or circle rounds to half the toolbar height (28
        // for 56); any other shape uses its top-left radius for all corners.
        m_look->setProperty("cornerRadius", !shape                                  ? 0.0
                                            : shape->kind == ShapeKind::Stadium
                                                      || shape->kind == ShapeKind::Circle ? m_toolbar->height / 2
                                                                                          : shape->radius.topLeft);
        // Clips unless "clip_behavior" is "none", in any letter case.
        m_bar->setClip(c.getString("clip_behavior", QStringLiteral("none")).toLower() != QLatin1String("none"));
        describeTitle(c);
    }

    void buildCupertino(const Control &c)
    {
        const UiTheme &t = theme();
        const ColorScheme &s = t.scheme;
        const CupertinoTheme &ios = t.material.cupertino;
        const QColor primary = ios.primaryColor.isValid() ? ios.primaryColor : s.primary;
        // "brightness" makes the bar light or dark whatever the page's theme.
        const QString brightness = c.getString("brightness").toLower();
        // Only "light" or "dark" override the theme's brightness; any other value follows the
        // theme.
        const bool ownBrightness = brightness == QLatin1String("light") || brightness == QLatin1String("dark");
        const bool dark = ownBrightness ? brightness == QLatin1String("dark") : t.brightness == Brightness::Dark;
        const QColor text = ownBrightness ? (dark ? QColor(Qt::white) : QColor(Qt::black)) : ios.textStyle.color.value_or(s.onSurface);
        const bool large = c.getBool("large");
        widget()->setContentColor(primary);

        TextStyle titleStyle = large ? ios.navLargeTitleTextStyle : ios.navTitleTextStyle;
        // Fills only the fields the iOS theme leaves unset: 34 and bold for a large title, 17 and
        // semibold otherwise.
        titleStyle.fontSize = titleStyle.fontSize.value_or(large ? 34 : 17);
        titleStyle.fontWeight = titleStyle.fontWeight.value_or(large ? 700 : 600);
        titleStyle.color = titleStyle.color.value_or(text);

        const ControlWidget *leadingWidget = buildWidget("leading");
        const QString previous = c.getString("previous_page_title");
        LayoutItem *leading = leadingWidget ? const_cast<ControlWidget *>(leadingWidget)
                                            : leadingButton(impliedLeading(c, false), primary, previous, true);
        if (leadingWidget)
            m_leadingKind = Leading::None;
        // A "trailing" control takes the end slot, and the "actions" widgets are reconciled to
        // none, so the two never show together.
        LayoutItem *trailing = buildWidget("trailing");
        if (trailing)
            reconcile("actions", {});
        m_toolbar->leading = leading;
        m_toolbar->title = titleOf(c, titleStyle);
        // With no title, the bar can borrow the previous view's title; otherwise the implied leaf
        // is dropped, so it no longer shows.
        if (!m_toolbar->title && c.getBool("automatically_imply_title", true))
            m_toolbar->title = impliedTitle(c, titleStyle);
        else if (m_impliedTitle)
            m_impliedTitle->drop();
        m_toolbar->actions = trailing ? trailing : actionsRow("actions", 8);
        // Fixed iOS-style sizes; leadingWidth 0 lets the back button take only its own width, and
        // the title is centred unless it is large.
        m_toolbar->height = 44;
        m_toolbar->leadingWidth = 0;
        m_toolbar->spacing = 16;
        m_toolbar->center = !large;
        m_toolbar->largeTitle = large;
        m_toolbar->rtl = widget()->isRtl();
        m_toolbar->padding = ui::insets(c.get("padding"), QMarginsF(16, 0, 16, 0));
        // Full opacity here; applyStep then sets the transition's opacity.
        m_toolbar->setOpacity(1);
        m_toolbar->apply();
        // An explicit brightness picks a fixed, nearly opaque light or dark background; otherwise
        // the iOS theme's bar color, else the surface color.
        const QColor themed = ownBrightness ? (dark ? QColor(0x1D, 0x1D, 0x1D, 0xF0) : QColor(0xF9, 0xF9, 0xF9, 0xF0))
                              : ios.barBackgroundColor.isValid() ? ios.barBackgroundColor
                                                                 : s.surface;
        const QColor bg = ui::color(c.get("bgcolor"), &s).value_or(themed);
        // The iOS-style bar shows its background (and border) only once content scrolls under
        // it, unless "automatic_background_visibility" is false.
        const bool hidden = c.type() == QLatin1String("CupertinoAppBar")
                            && c.getBool("automatic_background_visibility", true) && !m_scrolledUnder;
        m_look->setProperty("color", hidden ? QColor(Qt::transparent) : bg);
        // What scrolls under a see-through bar shows blurred.
        const bool blur = !hidden && bg.alpha() > 0 && bg.alpha() < 255 && c.getBool("background_filter_blur", true);
        m_look->setProperty("blur", blur ? kBarBlurSigma : 0.0);
        m_look->setProperty("elevation", 0);
        nav::applyBarBorder(m_look, c.get("border"), &s, dark, false);
        // The border is applied first, so a hidden bar must clear its color afterwards.
        if (hidden)
            m_look->setProperty("borderColor", QColor(Qt::transparent));
        m_look->setProperty("cornerRadius", 0);
        describeTitle(c);
    }

    // The title, a text or a control; texts in a control title start from the title style.
    LayoutItem *titleOf(const Control &c, const TextStyle &style)
    {
        // A text title is built in this style; a control title gets the style as its default for
        // its texts.
        LayoutItem *title = buildTextOrWidget("title", &style);
        if (c.get("title").isControl())
            if (auto *w = qobject_cast<ControlWidget *>(title))
                setDefaultTextStyle(w, style);
        return title;
    }

    void applyStep()
    {
        // The transition counts as finished at t 1 or for any Material bar; then the title is not
        // shifted and everything is fully opaque.
        const bool done = m_step.t >= 1 || !m_cupertino;
        const qreal t = std::clamp<qreal>(m_step.t, 0, 1);
        const qreal width = m_bar->width();
        qreal shift = 0, content = 1, surface = 1;
        // Entering: the title starts half the bar's width toward the end and slides in while
        // content and surface fade in, e.g. width 375 and t 0.4 give a shift of 112.5 and opacity
        // 0.4. Leaving: the title moves up to a third of the width toward the start as content
        // fades out, and the surface stays. Returning: the title comes back from a third toward
        // the start as content fades in.
        if (!done) {
            switch (m_step.role) {
            case RouteStep::Role::Entering:
                shift = (1 - t) * width / 2;
                content = surface = t;
                break;
            case RouteStep::Role::Leaving:
                shift = -t * width / 3;
                content = 1 - t;
                break;
            case RouteStep::Role::Returning:
                shift = -(1 - t) * width / 3;
                content = t;
                break;
            }
        }
        // Cancels the page's slide, so the bar stays in place on screen; the leaving bar is not
        // held in place.
        m_shift->setOffset(done || m_step.role == RouteStep::Role::Leaving ? QPointF() : -m_step.offset);
        // Mirrored for right-to-left, where the end is on the left.
        if (widget()->isRtl())
            shift = -shift;
        // Asks for a new layout only when the shift changes.
        if (shift != m_toolbar->titleShift) {
            m_toolbar->titleShift = shift;
            m_toolbar->markNeedsLayout();
        }
        // A Material bar keeps the "toolbar_opacity" set in buildMaterial.
        if (m_cupertino)
            m_toolbar->setOpacity(content);
        // Only an entering bar fades its background, so it shows over the old bar's background.
        m_look->setOpacity(surface);
    }

    // Without a title: the title of the app bar of the view below this one, when it has one.
    LayoutItem *impliedTitle(const Control &c, const TextStyle &style)
    {
        QString title;
        // The bar's parent is its view, and the view's parent is the page, whose "views" list is
        // in stack order.
        const ControlPtr view = c.parent();
        const ControlPtr page = view ? view->parent() : nullptr;
        if (page) {
            const QList<ControlPtr> views = page->children("views");
            // Starts at 1 because the first view has no view below it; the bar takes a title only
            // when the view below has an app bar with a text title.
            for (qsizetype i = 1; i < views.size(); ++i) {
                if (views[i]->id() != view->id())
                    continue;
                if (const ControlPtr bar = views[i - 1]->child("appbar"); bar && bar->get("title").isString())
                    title = bar->getString("title");
            }
        }
        // With nothing to borrow, the leaf is dropped and the toolbar gets no title.
        if (title.isEmpty()) {
            if (m_impliedTitle)
                m_impliedTitle->drop();
            return nullptr;
        }
        // The leaf is made on first use and reused by later builds.
        if (!m_impliedTitle)
            m_impliedTitle = std::make_unique<nav::Leaf>(context(), m_toolbar);
        // Falls back to 17, semibold and black for anything the style leaves unset.
        return m_impliedTitle->show(nav::textProps(title, style.fontSize.value_or(17), style.fontWeight.value_or(600),
                                                   style.color.value_or(Qt::black), theme().fontFamily));
    }

    void describeTitle(const Control &c)
    {
        // The surface is a toolbar when header semantics are excluded, and a title bar otherwise;
        // only a text title names it.
        accessibility::describe(m_look, {.role = c.getBool("exclude_header_semantics") ? QAccessible::ToolBar
                                                                                       : QAccessible::TitleBar,
                                         .name = c.get("title").isString() ? c.getString("title") : QString(),
                                         .focusable = false});
    }

    // The body's scrolling lifts the bar while content is under it.
    void followScroll()
    {
        const ViewHandle *view = enclosingViewHandle(widget());
        ScrollArea *area = view ? view->bodyScrollArea() : nullptr;
        // The same area as before needs no new connection.
        if (area == m_area)
            return;
        if (m_area)
            QObject::disconnect(m_area, nullptr, m_bar, nullptr);
        m_area = area;
        if (!area)
            return;
        // The connection lives as long as the bar; the bar rebuilds only when content crosses the
        // top edge, so lifting and the iOS-style background follow the scroll without a rebuild on
        // each scroll step.
        QObject::connect(area, &ScrollArea::scrollUpdated, m_bar, [this] {
            const bool under = m_area && m_area->pixels() > 0;
            if (under != m_scrolledUnder) {
                m_scrolledUnder = under;
                widget()->rebuild();
            }
        });
    }

    BoxLayout *m_bar;
    QQuickItem *m_look;
    ToolbarLayout *m_toolbar;
    FlexLayout *m_actions;
    buttons::Surface m_button;
    FlexLayout *m_buttonRow;
    std::unique_ptr<nav::Leaf> m_buttonGlyph, m_backLabel, m_impliedTitle;
    Leading m_leadingKind = Leading::None;
    QPointer<ScrollArea> m_area;
    bool m_scrolledUnder = false;
    bool m_cupertino = false;
    Shift *m_shift = nullptr; // owned by the bar
    RouteStep m_step;         // the page transition's latest frame (t 1: none running)
};

} // namespace

std::unique_ptr<ControlView> createAppBarControl(ControlWidget *widget)
{
    return std::make_unique<AppBarControl>(widget);
}

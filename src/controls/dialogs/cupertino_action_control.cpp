// The buttons of iOS-style alerts and action sheets: a full-width label (blue, bold when
// "default", red when "destructive") over a surface that darkens while pressed.

#include "controls/buttons/button_support.h"
#include "controls/dialogs/dialogs_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "models/diagnostics.h"
#include "props/mouse_cursor.h"

#include <QCursor>

namespace {

// Selects the sheet or dialog sizing in build(): font 20 or 17, minimum height 57 or 44, and
// padding.
enum class Kind { DialogAction, SheetAction };

class CupertinoActionControl : public ControlView {
public:
    CupertinoActionControl(ControlWidget *widget, Kind kind)
        : ControlView(widget),
          m_kind(kind),
          m_surface(buttons::makeSurface(this, widget, [this](const QString &n, const QVariant &d) {
              buttons::reportButtonInput(*control(), n, d);
          }))
    {
    }
    // The view owns the surface's box; item() hands it out without giving up ownership.
    ~CupertinoActionControl() override { delete m_surface.box; }
    LayoutItem *item() const override { return m_surface.box; }

    void build() override
    {
        const Control &c = *control();
        const bool sheet = m_kind == Kind::SheetAction;
        const QString type = sheet ? QStringLiteral("CupertinoActionSheetAction") : QStringLiteral("CupertinoDialogAction");
        VORN_DEBUG(QStringLiteral("%1 build: %2").arg(type).arg(c.id()));
        const bool dark = theme().brightness == Brightness::Dark;
        const bool disabled = c.disabled();
        // Colour precedence: the theme's Cupertino primary colour when valid, else the fallback;
        // "destructive" overrides it, and disabled overrides both, so a disabled destructive
        // action takes the disabled colour.
        QColor fg = theme().material.cupertino.primaryColor.isValid() ? theme().material.cupertino.primaryColor
                                                                      : QColor(0x00, 0x7A, 0xFF);
        if (c.getBool("destructive"))
            fg = dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
        if (disabled)
            fg = dark ? QColor(0x75, 0x75, 0x75) : QColor(0x99, 0x99, 0x99);
        TextStyle style;
        style.fontSize = sheet ? 20 : 17;
        // A "default" action gets weight 600, the others 400.
        style.fontWeight = c.getBool("default") ? 600 : 400;
        style.color = fg;
        // The control's own text_style is merged into these defaults.
        if (const auto own = getTextStyle(c, "text_style", &theme().scheme))
            style = style.merge(*own);
        LayoutItem *label = buildTextOrWidget("content", &style, true,
                                              type + QStringLiteral(".content must be a string or visible Control"));
        // Only text content is centred; a control given as content keeps its own alignment.
        if (auto *leaf = qobject_cast<VisualLeaf *>(label); leaf && c.get("content").isString() && leaf->visual())
            leaf->visual()->setProperty("horizontalAlignment", int(Qt::AlignHCenter));
        m_surface.box->setChild(label);
        m_surface.box->setPadding(sheet ? QMarginsF(10, 16, 10, 16) : QMarginsF(8, 10, 8, 10));
        m_surface.box->setMinSize(QSizeF(0, sheet ? 57 : 44));
        // Both shades turn into white tints on a dark theme; layer is the stronger one.
        const QColor layer = dark ? QColor(255, 255, 255, 0x1F) : QColor(0, 0, 0, 0x1A);
        const QColor hover = dark ? QColor(255, 255, 255, 0x0F) : QColor(0, 0, 0, 0x0A);
        // The focus colour follows fg at alpha 0x99, so it also changes for destructive and
        // disabled actions.
        m_surface.set({{"containerColor", QColor(Qt::transparent)},
                       {"overlayColors", QVariantList{QColor(Qt::transparent), hover, hover, layer}},
                       {"radius", 0.0},
                       {"focusColor", QColor(fg.red(), fg.green(), fg.blue(), 0x99)},
                       {"enabled", !disabled}});
        // The cursor is cleared when no mouse_cursor is set, so a removed value does not stay
        // after a rebuild.
        if (const auto cursor = getMouseCursor(c))
            m_surface.look->setCursor(QCursor(*cursor));
        else
            m_surface.look->unsetCursor();
        // The accessible name comes only from text content; a control as content gives an empty
        // name.
        accessibility::describe(m_surface.look, {.role = QAccessible::Button,
                                                 .name = c.get("content").isString() ? c.getString("content") : QString()});
    }

private:
    Kind m_kind;
    buttons::Surface m_surface;
};

} // namespace

std::unique_ptr<ControlView> createCupertinoDialogActionControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoActionControl>(widget, Kind::DialogAction);
}

std::unique_ptr<ControlView> createCupertinoActionSheetActionControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoActionControl>(widget, Kind::SheetAction);
}

#pragma once

// The adaptive rule: a control takes its iOS-style look when its (inherited) "adaptive" is true
// and the page platform is iOS or macOS; in every other case its Material look.
//
// AdaptiveControlView applies the rule for one control: it makes the view of the chosen look
// for the same widget, re-checks at every build and follows the page platform (the session
// re-runs it when the platform changes), replacing the inner view when the choice flips.

#include "framework/control_view.h"
#include "framework/vorn_store_mixin.h"
#include "layout/box_layouts.h"

#include <functional>

bool prefersCupertino(const Control &control, const QString &platform);

class AdaptiveControlView : public ItemControlView<BoxLayout> {
public:
    using Factory = std::function<std::unique_ptr<ControlView>(ControlWidget *)>;
    AdaptiveControlView(ControlWidget *widget, Factory material, Factory cupertino);
    ~AdaptiveControlView() override;

    void build() override;
    QList<QByteArray> ownProperties() const override;
    ControlView *inner() const { return m_inner.get(); }
    bool isCupertino() const { return m_cupertino; }

private:
    VornStoreMixin m_store;
    Factory m_material, m_cupertinoFactory;
    std::unique_ptr<ControlView> m_inner;
    bool m_cupertino = false;
};

// A factory of the adaptive view over two factories, for a family's registration:
//   table.add("Switch"_L1, createAdaptiveControl<createSwitchControl, createCupertinoSwitchControl>);
template <auto Material, auto Cupertino>
std::unique_ptr<ControlView> createAdaptiveControl(ControlWidget *widget)
{
    return std::make_unique<AdaptiveControlView>(widget, Material, Cupertino);
}

/*
 * Chooses per build between the Material and Cupertino views of one control and keeps a single
 * inner view of the chosen kind as the only child of its box layout.
 */
#include "framework/adaptive.h"

#include "framework/control_widget.h"

bool prefersCupertino(const Control &control, const QString &platform)
{
    return control.adaptive().value_or(false)
        && (platform == QLatin1String("ios") || platform == QLatin1String("macos"));
}

AdaptiveControlView::AdaptiveControlView(ControlWidget *widget, Factory material, Factory cupertino)
    : ItemControlView(widget), m_store(widget), m_material(std::move(material)),
      m_cupertinoFactory(std::move(cupertino))
{
}

AdaptiveControlView::~AdaptiveControlView()
{
    // The inner item is detached from the box before the inner view that made it is destroyed.
    m_item->setChild(nullptr);
    m_inner.reset();
}

void AdaptiveControlView::build()
{
    const bool cupertino = prefersCupertino(*control(), m_store.withPagePlatform());
    // A new inner view is made only on the first build or when the choice flips.
    if (!m_inner || cupertino != m_cupertino) {
        m_item->setChild(nullptr);
        m_inner.reset();
        m_cupertino = cupertino;
        m_inner = (cupertino ? m_cupertinoFactory : m_material)(widget());
    }
    m_inner->build();
    m_item->setChild(m_inner->item());
}

QList<QByteArray> AdaptiveControlView::ownProperties() const
{
    return m_inner ? m_inner->ownProperties() : QList<QByteArray>{};
}

// The layout engine on its own: flex lines, wrapping, stacks, boxes, and unbounded flex.

#include "layout/box_layouts.h"
#include "layout/flex_layout.h"

#include <QTest>

namespace {

// A leaf whose layout is its fixed natural size clamped into whatever constraints it receives, so
// every size in these tests traces back to that one number.
class FixedLeaf : public LayoutItem {
public:
    explicit FixedLeaf(QSizeF natural) : m_natural(natural) {}
    void setNatural(QSizeF s)
    {
        m_natural = s;
        // Marking the leaf dirty is what lets the boundary test check which ancestors get flagged
        // when a leaf's size changes.
        markNeedsLayout();
    }

protected:
    QSizeF performLayout(const LayoutConstraints &c) override { return c.constrain(m_natural); }

private:
    QSizeF m_natural;
};

// Each leaf is parented to the owner so it is destroyed with the layout under test; the returned
// list is what gets handed to setLayoutChildren.
QList<LayoutItem *> leaves(QObject *owner, int n, QSizeF size)
{
    QList<LayoutItem *> out;
    for (int i = 0; i < n; ++i) {
        auto *leaf = new FixedLeaf(size);
        leaf->setParent(owner);
        out.append(leaf);
    }
    return out;
}

} // namespace

// Registering the alignment enums lets them be used as QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(MainAxisAlignment)
Q_DECLARE_METATYPE(CrossAxisAlignment)

class TestUiLayout : public QObject {
    Q_OBJECT
private slots:
    void flexLine_data()
    {
        QTest::addColumn<bool>("row");
        QTest::addColumn<MainAxisAlignment>("main");
        QTest::addColumn<CrossAxisAlignment>("cross");
        QTest::addColumn<bool>("tight");
        QTest::addColumn<QList<int>>("flex"); // per child; negative: loose flex
        QTest::addColumn<QList<QRectF>>("expected");
        QTest::addColumn<QSizeF>("size");

        // Every row lays out three 50x20 leaves with 10 spacing in a loose 300x100 room, so the
        // leaves take 170 on the main axis and a row leaves 130 free.
        const auto S = MainAxisAlignment::Start;
        const auto C = CrossAxisAlignment::Start;
        QTest::newRow("row start") << true << S << C << false << QList<int>{0, 0, 0}
                                   << QList<QRectF>{{0, 0, 50, 20}, {60, 0, 50, 20}, {120, 0, 50, 20}} << QSizeF(300, 20);
        // End alignment pushes the whole run to the far side: 300 - 170 = 130 for the first leaf.
        QTest::newRow("row end") << true << MainAxisAlignment::End << C << false << QList<int>{0, 0, 0}
                                 << QList<QRectF>{{130, 0, 50, 20}, {190, 0, 50, 20}, {250, 0, 50, 20}} << QSizeF(300, 20);
        // Center splits the free 130 in half, so the first leaf starts at 65.
        QTest::newRow("row center") << true << MainAxisAlignment::Center << C << false << QList<int>{0, 0, 0}
                                    << QList<QRectF>{{65, 0, 50, 20}, {125, 0, 50, 20}, {185, 0, 50, 20}} << QSizeF(300, 20);
        // SpaceBetween adds the free 130 to the two gaps, 65 each on top of the 10 spacing, so the
        // leaves are 75 apart.
        QTest::newRow("row space between") << true << MainAxisAlignment::SpaceBetween << C << false << QList<int>{0, 0, 0}
                                           << QList<QRectF>{{0, 0, 50, 20}, {125, 0, 50, 20}, {250, 0, 50, 20}}
                                           << QSizeF(300, 20);
        // SpaceEvenly shares the free 130 among four slots, 32.5 each, before, between and after
        // the leaves.
        QTest::newRow("row space evenly") << true << MainAxisAlignment::SpaceEvenly << C << false << QList<int>{0, 0, 0}
                                          << QList<QRectF>{{32.5, 0, 50, 20}, {125, 0, 50, 20}, {217.5, 0, 50, 20}}
                                          << QSizeF(300, 20);
        // With mainSizeMin the row shrinks to its content, 3 × 50 + 2 × 10 = 170, instead of
        // filling the 300 offered.
        QTest::newRow("row tight") << true << S << C << true << QList<int>{0, 0, 0}
                                   << QList<QRectF>{{0, 0, 50, 20}, {60, 0, 50, 20}, {120, 0, 50, 20}} << QSizeF(170, 20);
        // The flex leaf takes all room the fixed ones leave: 300 - 2 × 50 - 2 × 10 = 180.
        QTest::newRow("row flex fills") << true << S << C << false << QList<int>{0, 1, 0}
                                        << QList<QRectF>{{0, 0, 50, 20}, {60, 0, 180, 20}, {250, 0, 50, 20}}
                                        << QSizeF(300, 20);
        // Two flex leaves share 300 - 50 - 20 = 230 in the ratio 1:3, giving 57.5 and 172.5.
        QTest::newRow("row flex 1:3") << true << S << C << false << QList<int>{1, 3, 0}
                                      << QList<QRectF>{{0, 0, 57.5, 20}, {67.5, 0, 172.5, 20}, {250, 0, 50, 20}}
                                      << QSizeF(300, 20);
        // A loose flex leaf may grow to its share but need not, so the FixedLeaf stays at its
        // natural 50.
        QTest::newRow("row loose flex keeps natural") << true << S << C << false << QList<int>{0, -1, 0}
                                                      << QList<QRectF>{{0, 0, 50, 20}, {60, 0, 50, 20}, {120, 0, 50, 20}}
                                                      << QSizeF(300, 20);
        // Stretch forces each leaf to the full 300 cross width, and the column fills the loose 100
        // on its main axis.
        QTest::newRow("column stretch") << false << S << CrossAxisAlignment::Stretch << false << QList<int>{0, 0, 0}
                                        << QList<QRectF>{{0, 0, 300, 20}, {0, 30, 300, 20}, {0, 60, 300, 20}}
                                        << QSizeF(300, 100);
        // A tight column is 3 × 20 + 2 × 10 = 80 high and as wide as its widest leaf, so End
        // alignment leaves every leaf at x = 0.
        QTest::newRow("column cross end") << false << S << CrossAxisAlignment::End << true << QList<int>{0, 0, 0}
                                          << QList<QRectF>{{0, 0, 50, 20}, {0, 30, 50, 20}, {0, 60, 50, 20}}
                                          << QSizeF(50, 80);
    }

    void flexLine()
    {
        QFETCH(bool, row);
        QFETCH(MainAxisAlignment, main);
        QFETCH(CrossAxisAlignment, cross);
        QFETCH(bool, tight);
        QFETCH(QList<int>, flex);
        QFETCH(QList<QRectF>, expected);
        QFETCH(QSizeF, size);

        FlexLayout flexItem;
        FlexLayout::Params p;
        p.direction = row ? Axis::Horizontal : Axis::Vertical;
        p.mainAlignment = main;
        p.crossAlignment = cross;
        p.mainSizeMin = tight;
        p.spacing = 10;
        flexItem.setParams(p);
        const QList<LayoutItem *> kids = leaves(&flexItem, 3, {50, 20});
        for (int i = 0; i < 3; ++i) {
            // A negative entry in the data means the same flex factor with the loose flag set.
            kids[i]->parentData.flex = std::abs(flex[i]);
            kids[i]->parentData.flexLoose = flex[i] < 0;
        }
        flexItem.setLayoutChildren(kids);
        // layout returns the container's own size, while each child's position and size are read
        // back afterwards.
        QCOMPARE(flexItem.layout(LayoutConstraints::loose({300, 100})), size);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QRectF(kids[i]->position(), kids[i]->size()), expected[i]);
    }

    void wrapRuns()
    {
        FlexLayout flexItem;
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.wrap = true;
        p.spacing = 10;
        p.runSpacing = 5;
        flexItem.setParams(p);
        const QList<LayoutItem *> kids = leaves(&flexItem, 3, {50, 20});
        flexItem.setLayoutChildren(kids);
        // Two leaves fit in 120 (50 + 10 + 50 = 110) but a third would not, so it starts a new run
        // 20 + 5 below; the container is 110 wide, its widest run, and 45 high.
        QCOMPARE(flexItem.layout(LayoutConstraints::loose({120, 200})), QSizeF(110, 45));
        QCOMPARE(kids[0]->position(), QPointF(0, 0));
        QCOMPARE(kids[1]->position(), QPointF(60, 0));
        QCOMPARE(kids[2]->position(), QPointF(0, 25));
    }

    // Flex children cannot share an infinite main axis: they get their natural size and the
    // container says so, for the controls that must report it.
    void unboundedFlexIsDetected()
    {
        FlexLayout column;
        const QList<LayoutItem *> kids = leaves(&column, 2, {50, 20});
        kids[1]->parentData.flex = 1;
        column.setLayoutChildren(kids);
        // The main-axis maximum here is infinite, which leaves the flex leaf nothing finite to
        // share.
        column.layout(LayoutConstraints{0, 300, 0, LayoutConstraints::kInfinity});
        QVERIFY(column.hadUnboundedFlex());
        QCOMPARE(kids[1]->size(), QSizeF(50, 20));
        column.layout(LayoutConstraints::loose({300, 200}));
        QVERIFY(!column.hadUnboundedFlex());
        // With a bounded 200 height and no spacing, the flex leaf gets 200 - 20 = 180.
        QCOMPARE(kids[1]->height(), 180.0);
    }

    void stackPlacesByEdgesAndAlignment()
    {
        StackLayout stack;
        // Alignment {0, 0} centres, just as {1, 1} in the box test puts the child at the
        // bottom-right corner.
        stack.setAlignment({0, 0});
        const QList<LayoutItem *> kids = leaves(&stack, 4, {40, 30});
        kids[1]->parentData.left = 10.0;
        kids[1]->parentData.top = 5.0;
        kids[2]->parentData.right = 10.0;
        kids[2]->parentData.bottom = 5.0;
        kids[3]->parentData.left = 20.0;
        kids[3]->parentData.right = 20.0;
        stack.setLayoutChildren(kids);
        // Sized by its one plain child, which the alignment centres.
        QCOMPARE(stack.layout(LayoutConstraints::tight({200, 100})), QSizeF(200, 100));
        // Unpositioned, the first leaf is centred: (200 - 40) / 2 = 80 and (100 - 30) / 2 = 35.
        QCOMPARE(kids[0]->position(), QPointF(80, 35));
        QCOMPARE(kids[1]->position(), QPointF(10, 5));
        // Right and bottom insets measure from the far edges: 200 - 10 - 40 = 150 and 100 - 5 - 30
        // = 65.
        QCOMPARE(kids[2]->position(), QPointF(150, 65));
        QCOMPARE(kids[3]->size(), QSizeF(160, 30)); // both horizontal edges: width follows
    }

    void boxPaddingAlignmentAndEmpty()
    {
        BoxLayout box;
        // Padding is given left, top, right, bottom, so the 40x30 leaf grows to 40 + 5 + 7 by 30 +
        // 6 + 8, which is 52x44.
        box.setPadding({5, 6, 7, 8});
        auto *leaf = new FixedLeaf({40, 30});
        leaf->setParent(&box);
        box.setChild(leaf);
        QCOMPARE(box.layout(LayoutConstraints::loose({200, 100})), QSizeF(52, 44));
        QCOMPARE(leaf->position(), QPointF(5, 6));

        // Setting an alignment makes the box fill the bounded room and place the leaf inside its
        // padding against the far corner.
        box.setAlignment(LayoutAlignment{1, 1});
        QCOMPARE(box.layout(LayoutConstraints::loose({200, 100})), QSizeF(200, 100));
        QCOMPARE(leaf->position(), QPointF(200 - 7 - 40, 100 - 8 - 30));

        // Without a child the box fills bounded room and shrinks to its padding otherwise.
        box.setChild(nullptr);
        QCOMPARE(box.layout(LayoutConstraints::loose({200, 100})), QSizeF(200, 100));
        // With an unbounded width the childless box falls back to its horizontal padding, 5 + 7 =
        // 12, while the bounded height still fills to 50.
        QCOMPARE(box.layout(LayoutConstraints{0, LayoutConstraints::kInfinity, 0, 50}), QSizeF(12, 50));
    }

    // A change under tight constraints re-lays out that subtree only, not its ancestors.
    void tightItemIsALayoutBoundary()
    {
        FlexLayout column;
        FlexLayout::Params p;
        p.crossAlignment = CrossAxisAlignment::Stretch;
        column.setParams(p);
        BoxLayout box;
        box.setParent(&column);
        auto *leaf = new FixedLeaf({40, 30});
        leaf->setParent(&box);
        box.setChild(leaf);
        box.setAlignment(LayoutAlignment{0, 0}); // the leaf gets loose room, the box a tight one
        box.parentData.flex = 1;
        column.setLayoutChildren({&box});
        // Stretch plus flex 1 under tight 200x100 hands the box exactly 200x100, a tight
        // constraint.
        column.layout(LayoutConstraints::tight({200, 100}));
        QVERIFY(!column.needsLayout());
        // The leaf's new natural size flags the box, but the flag does not reach the column,
        // because the box's size cannot change under tight constraints.
        leaf->setNatural({60, 30});
        QVERIFY(box.needsLayout());
        QVERIFY(!column.needsLayout());
    }
};

QTEST_MAIN(TestUiLayout)
#include "test_ui_layout.moc"

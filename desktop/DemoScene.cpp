/*
 * Builds one scene holding a single layer, which acts as both data source and delegate of its own
 * table. The constructor creates the children and then loads the table, whose rows come from the
 * layer's overrides. Button taps and row touches both report through the same status label, so
 * each message replaces the one before.
 */
#include "desktop/DemoScene.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Widgets.h"

namespace desktop {

namespace {

class DemoLayer : public eng::Layer,
                  public eng::TableViewDataSource,
                  public eng::TableViewDelegate {
  public:
    DemoLayer() {
        Layer::init();
        auto bg = eng::LayerColor::create({12, 70, 40, 255});
        addChild(bg, -1);
        title_ = eng::Label::create("Zendrel engine demo", "fonts/advertregular.ttf", 44);
        title_->setPosition(400, 1200);
        addChild(title_);
        status_ = eng::Label::create("Taps: 0", "fonts/advertregular.ttf", 34);
        status_->setPosition(400, 1120);
        addChild(status_);
        auto menu = eng::Menu::create();
        auto button =
            eng::MenuItemImage::create("deal.png", "deal.png", "deal.png", [this](eng::Ref*) {
                ++taps_;
                status_->setString(eng::format("Taps: %d", taps_));
            });
        button->setPosition(400, 1000);
        menu->addChild(button);
        addChild(menu);
        table_ = eng::TableView::create(this, {600, 700});
        table_->setDelegate(this);
        table_->setVerticalFillOrder(eng::VerticalFillOrder::TopDown);
        table_->setPosition(100, 150);
        table_->setTouchEnabled(true);
        addChild(table_);
        // Comes last, once the delegate, fill order and position are set, so that the rows are
        // loaded into a configured table.
        table_->reloadData();
    }

    eng::Size tableCellSizeForIndex(eng::TableView*, std::size_t) override { return {600, 70}; }
    // Twenty rows of 70 make 1400 units of content in a view 700 high, so half the rows fit at
    // once and the rest need scrolling.
    std::size_t numberOfCellsInTableView(eng::TableView*) override { return 20; }
    eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView*, std::size_t idx) override {
        auto cell = eng::TableViewCell::create();
        auto strip = eng::LayerColor::create(idx % 2 ? eng::Color4B{20, 90, 55, 255}
                                                     : eng::Color4B{30, 110, 70, 255});
        // Two units less than the row's height of 70, which leaves a thin gap between neighbouring
        // strips.
        strip->setContentSize({600, 68});
        cell->addChild(strip);
        // Indexes count from zero and labels from one: index 0 reads "Row 1". The touch message
        // adds the same one, so both name a row alike.
        auto label =
            eng::Label::create(eng::format("Row %zu", idx + 1), "fonts/advertregular.ttf", 30);
        label->setPosition(300, 35);
        cell->addChild(label);
        return cell;
    }
    void tableCellTouched(eng::TableView*, eng::TableViewCell* cell) override {
        status_->setString(eng::format("Touched row %zu", cell->getIdx() + 1));
    }

  private:
    eng::RefPtr<eng::Label> title_, status_;
    eng::RefPtr<eng::TableView> table_;
    int taps_ = 0;
};

}  // namespace

eng::RefPtr<eng::Scene> createDemoScene() {
    auto scene = eng::Scene::create();
    scene->addChild(eng::make<DemoLayer>());
    return scene;
}

}  // namespace desktop

/*
 * Adds the radio-tag tab when the unit type has fields for it, wrapping the settings widget in a
 * scroll area. A refresh goes from `ctx.views` to the widget's GetData(), which passes it on to
 * the editors.
 */
#include "radio_tag_settings_page.h"

#include "device_config.h"
#include "nrfbeaconssettingswidget.h"
#include "settings_schema.h"
#include "settings_views.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTabWidget>

namespace
{

struct Radio_tag_texts {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

constexpr int page_min_width = 640;

} // namespace

bool build_radio_tag_settings_page(const Settings_page_context &ctx, QTabWidget *tabs)
{
    // Tested before anything is created, so a refusal leaves no widget behind in the container.
    if (settings_schema::fields(ctx.record->caps(), Settings_page::radio_tags).isEmpty())
        return false; // a unit without a radio-tag reader
    auto *tags = new NRFBeaconsSettingsWidget(*ctx.record, ctx.container);
    tags->setMinimumWidth(page_min_width);
    tags->setMaximumWidth(page_min_width); // captions and editors stay close on wide screens
    auto *scroll = new QScrollArea(ctx.container);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setBackgroundRole(QPalette::Light);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of `tags` here, replacing the container as its parent.
    scroll->setWidget(tags);
    QObject::connect(ctx.views, &Settings_views::update_set_views, tags,
                     &NRFBeaconsSettingsWidget::GetData);
    tabs->addTab(scroll, Radio_tag_texts::tr("Радиометки"));
    return true;
}

#pragma once

#include "settings_schema.h"

#include <QVector>
#include <QWidget>

class Device_config;

// The radio-tag reader's settings: the interface it is connected on and the identifiers of
// the tags it accepts. GetData() refreshes every editor from the record.
//
// The 96 tag editors are made when the widget is first shown: they are most of what a page-set
// rebuild would otherwise make for a tab that is seldom opened, and showing a tag identifier
// never changes it, so nothing depends on their existing earlier.
class NRFBeaconsSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NRFBeaconsSettingsWidget(QWidget *parent = nullptr);
    NRFBeaconsSettingsWidget(Device_config &record, QWidget *parent = nullptr);

signals:
    void update_set_views();

public slots:
    void GetData();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVector<Schema_field> fields() const;
    QWidget *bound_editor(const Schema_field &field);
    void add_tag_editors();

    Device_config &record;
    bool tag_editors_added = false;
};

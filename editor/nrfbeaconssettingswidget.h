#pragma once

#include <QWidget>

class Device_config;

// The radio-tag reader's settings: the interface it is connected on and the identifiers of
// the tags it accepts. GetData() refreshes every editor from the record.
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
};

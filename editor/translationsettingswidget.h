#pragma once

#include <QWidget>

class Device_config;
class QGridLayout;

// The transmission table: for every state parameter the unit offers, whether its value goes
// to the servers with each track point, with a period, or when it changes by a threshold.
// Its hundreds of rows are built when the table is first shown, not with the page set: a
// rebuild (unit type, language) then stays quick, and the rows read the record as they come.
class TranslationSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    TranslationSettingsWidget(int language, Device_config &record, QWidget *parent = nullptr);

    // Builds the rows now (they are built when the table is first shown otherwise).
    void build_rows();
    bool rows_built() const { return built; }

signals:
    void update_set_views();

public slots:
    void GetData();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void add_group_caption(uint16_t param_id, int &row);
    void add_parameter_row(int catalogue_index, int &row);

    const int language;
    Device_config &record;
    QGridLayout *grid = nullptr;
    bool built = false;
};

#pragma once

#include "settings_schema.h"

#include <QVector>
#include <QWidget>

class Device_config;
class QGridLayout;
class QScrollArea;

// The transmission table: for every state parameter the unit offers, whether its value goes
// to the servers with each track point, with a period, or when it changes by a threshold.
// Its hundreds of rows are built when the table is first shown, not with the page set: a
// rebuild (unit type, language) then stays quick, and the rows read the record as they come.
// The column headings stay in place while the rows scroll under them.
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
    // A parameter's name and the editors of its fields, in their columns.
    void add_parameter_row(const QVector<Schema_field> &fields, int &row);
    void align_headings_with_rows();

    const int language;
    Device_config &record;
    QGridLayout *headings = nullptr;
    QGridLayout *grid = nullptr; // the rows, in a scrolled area of their own
    QWidget *rows = nullptr;
    bool built = false;
};

#pragma once

#include "provision_record.h"

#include <QDialog>
#include <QString>

// One unit's full record, as a failed tile opens it: who and where, every step with its start
// and time, the firmware before and after, the settings written and their verify verdict, every
// value checked, the label, and the failure's step and reason.
class Provision_record_dialog : public QDialog
{
    Q_OBJECT
public:
    explicit Provision_record_dialog(const Provision_record &record, QWidget *parent = nullptr);

    // The record as the dialog shows it (HTML).
    static QString html(const Provision_record &record);
};

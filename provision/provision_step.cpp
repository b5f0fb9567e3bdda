#include "provision_step.h"

QString step_name(Provision_step step)
{
    switch (step) {
    case Provision_step::connect:
        return QStringLiteral("connect");
    case Provision_step::identify:
        return QStringLiteral("identify");
    case Provision_step::firmware:
        return QStringLiteral("firmware");
    case Provision_step::settings:
        return QStringLiteral("settings");
    case Provision_step::can:
        return QStringLiteral("can");
    case Provision_step::checks:
        return QStringLiteral("checks");
    case Provision_step::label:
        return QStringLiteral("label");
    case Provision_step::record:
        return QStringLiteral("record");
    case Provision_step::count:
        break;
    }
    return QString();
}

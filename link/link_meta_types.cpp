#include "link_meta_types.h"

#include "firmware_round_trip.h"
#include "outcome.h"
#include "settings_verification.h"
#include "status_kind.h"
#include "tcan_boot_inf.h"
#include "tdevicetoconfiginfo.h"
#include "tdevicetoconnect.h"
#include "tserveraddress.h"
#include "unit_command_kind.h"

void register_link_meta_types()
{
    qRegisterMetaType<QList<TDeviceToConfigInfo>>("QList<TDeviceToConfigInfo>");
    qRegisterMetaType<TDeviceToConnect>("TDeviceToConnect");
    qRegisterMetaType<TServerAddress>("TServerAddress");
    qRegisterMetaType<TCan_boot_inf>("TCan_boot_inf");
    qRegisterMetaType<Status_kind>("Status_kind");
    qRegisterMetaType<Progress_kind>("Progress_kind");
    qRegisterMetaType<Settings_verification>("Settings_verification");
    qRegisterMetaType<Unit_command_kind>("Unit_command_kind");
    qRegisterMetaType<Outcome>("Outcome");
    qRegisterMetaType<Firmware_round_trip::Result>("Firmware_round_trip::Result");
}

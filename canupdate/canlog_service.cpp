/*
 * Copies the CAN-LOG connection settings into a value of its own, so that code using the service
 * needs no access to the program settings.
 */
#include "canlog_service.h"

#include "program_settings.h"

Canlog_service Canlog_service::from_settings(const Program_settings &settings)
{
    Canlog_service service;
    service.address = settings.canlog_address;
    service.port = settings.canlog_port;
    service.host = settings.canlog_host;
    service.cookie_mailplan = settings.canlog_cookie_mailplan;
    service.cookie_phpsessid = settings.canlog_cookie_phpsessid;
    return service;
}

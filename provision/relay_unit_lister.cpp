/*
 * Joins a session's list signal and its finished signal into one `listed` signal, emitted when the
 * list request ends.
 */
#include "relay_unit_lister.h"

#include "outcome.h"

Relay_unit_lister::Relay_unit_lister(const Link_timing &timing, QObject *parent)
    : QObject(parent), list_session(list_record, timing)
{
    connect(&list_session, &Unit_session::unit_list, this,
            [this](const QList<TDeviceToConfigInfo> &units) { last_list = units; });
    connect(&list_session, &Unit_session::finished, this, [this](const Outcome &outcome) {
        if (outcome.kind == Request_kind::unit_list)
            emit listed(outcome.ok() ? last_list : QList<TDeviceToConfigInfo>(), outcome.ok());
    });
}

void Relay_unit_lister::fetch(const TServerAddress &server)
{
    // Emptied first, so that a request ending without a list cannot report the previous one's
    // units.
    last_list.clear();
    list_session.fetch_unit_list(server);
}

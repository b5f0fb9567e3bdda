#pragma once

#include <QMetaType>

#include <cstdint>

// What a status text of the worker is, so that the window can keep outcomes readable and keep
// routine work out of sight.
enum class Status_kind : uint8_t {
    outcome,  // the end of a request: success, failure, refusal
    started,  // a request the user made has begun: the outcome before it has had its turn
    routine,  // what the link is doing meanwhile: authorising, polling, a transfer under way
    exchange, // one request and its reply: worth showing only when the reply is slow
};

// What a progress percentage of the worker belongs to: the window shows transfers only.
enum class Progress_kind : uint8_t {
    polling,  // a parameter group read
    transfer, // a file moving between configurator and unit
};

Q_DECLARE_METATYPE(Status_kind)
Q_DECLARE_METATYPE(Progress_kind)

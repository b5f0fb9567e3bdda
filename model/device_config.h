#pragma once

#include "state_catalogue.h"
#include "unit_capabilities.h"

#include <QByteArray>
#include <QVector>

#include <cstdint>
#include <mutex>

// A reference into the record's storage. size 0: the setting does not exist for the
// connected unit, and storage must not be used.
struct Setting_ref {
    uint8_t *storage = nullptr;
    uint16_t size = 0;
};

// One step of the settings enumeration.
struct Indexed_setting {
    int16_t result = 0; // > 0: the size; -1: not used on this unit type, skip; 0: past the end
    uint16_t id = 0;
    uint16_t subid = 0;
    uint8_t *storage = nullptr;
};

// A stream record that could not be applied. registry_size 0: the registry does not hold
// the setting; otherwise the record's length disagrees with it, or its value was cut short.
struct Rejected_record {
    uint16_t id = 0;
    uint16_t subid = 0;
    uint16_t length = 0;
    uint16_t registry_size = 0;
    bool truncated = false; // the value ran past the end of the stream
};

// Everything the program knows about the connected unit: every setting as the byte image that
// travels on the link, the live-state area the catalogue points into, and the capabilities of
// the unit type. One shared instance lives for the whole program; tests make their own.
//
// Threads: the worker fills and serialises the record while the GUI edits and renders it.
// Every copy into or out of the storage happens under lock(); hold it only for the copy,
// never across a wait on the link. The lock is recursive so that the locking helpers below
// can be used while the caller already holds it.
class Device_config
{
public:
    // Upper bound of the enumeration: callers give up after this many indices.
    static constexpr uint16_t max_setting_index = 1024;
    // Storage sizes, checked against the registry tables at compile time.
    static constexpr size_t settings_bytes = 4398;
    static constexpr size_t extra_output_bytes = 17;
    static constexpr size_t live_bytes = live_area_size + extra_output_bytes;

    Device_config();
    Device_config(const Device_config &) = delete;
    Device_config &operator=(const Device_config &) = delete;

    static Device_config &shared();

    std::recursive_mutex &lock() const { return record_lock; }

    // Capability fields; written by set_unit_capabilities only.
    const Unit_capabilities &caps() const { return capabilities; }
    // 1 from program start, never changes: the validity reference of always-valid items.
    const uint8_t &always_valid() const { return always_valid_mark; }

    // Fills the capability fields for a known unit type; any other code changes nothing.
    void set_unit_capabilities(uint8_t unit_type);
    // The unit type the capability fields are of: the settings the record enumerates are that
    // type's. 0 before any known type was set.
    uint8_t caps_type() const { return capabilities_type; }

    Setting_ref find_setting(uint16_t id, uint16_t subid);
    Indexed_setting setting_by_index(uint16_t index);
    bool param_supported(uint16_t param_id) const;

    QByteArray build_settings_stream();
    // Applies every record it can, in stream order; never reads past the end of `stream`.
    // Each setting applied counts as filled (see unfilled_settings).
    QVector<Rejected_record> apply_settings_stream(const QByteArray &stream);

    // Settings of the unit type that hold no value from a unit or a settings file, only the
    // zeros (or edits) of a fresh record: uploading them would blank the unit.
    int unfilled_settings();
    // Whether the setting holds a value applied from a settings stream (a unit's, a file's, or
    // new settings made for the unit type), rather than a fresh record's zeros.
    bool is_filled(uint16_t id, uint16_t subid);
    // The values no longer count as the unit's (another unit type was connected).
    void forget_filled_settings();
    // Every setting back to a fresh record's value, none of them the unit's: another unit is
    // connected, and nothing of the one before may be taken for its settings.
    void forget_settings();

    // Live-state storage of catalogue entry `index` (0..365).
    uint8_t *param_storage(int index);
    // Live value of a parameter id: catalogue entries, and the built-in outputs beyond them.
    uint8_t *live_storage(uint16_t param_id);
    // The unit type the unit reported (live parameter 1); 0 before it was read.
    uint8_t live_unit_type();
    // A text live parameter (IMEI, firmware version) as the unit reported it: its Windows-1251
    // bytes up to the first NUL. Empty for an id the catalogue does not list.
    QString live_text(uint16_t param_id);

    // A live value read from the connected unit: stored, and from now on counted as read.
    void store_read_value(uint8_t *storage, const void *in, size_t size);
    // No live value counts as read any more: a unit connected, or the unit went away.
    void forget_read_values();
    // The mark of the live value at `storage`: 1 once read from the connected unit, else 0.
    // Read it under lock(). nullptr for storage outside the live-state area.
    const uint8_t *read_mark(const uint8_t *storage) const;

    // Locked copies; the storage pointers come from the lookups above.
    void copy_out(const uint8_t *storage, void *out, size_t size) const;
    void copy_in(uint8_t *storage, const void *in, size_t size);
    // Lookup and copy in one locked step: empty when the setting does not exist.
    QByteArray read_setting_value(uint16_t id, uint16_t subid);
    bool write_setting_value(uint16_t id, uint16_t subid, const QByteArray &value);

    // Every setting's bytes at once (a locked copy): the reference edits are measured against.
    QByteArray settings_image() const;
    // Puts back an image taken by settings_image().
    void restore_settings_image(const QByteArray &image);
    // Where `size` bytes at `storage` lie in settings_image(); -1 outside the settings.
    int settings_offset(const uint8_t *storage, size_t size) const;

private:
    Setting_ref find_array_element(uint16_t id, uint16_t subid);
    Setting_ref find_live_setting(uint16_t id);
    Setting_ref find_fixed_row(uint16_t id, uint16_t subid);
    Indexed_setting fixed_row_by_index(uint16_t row);
    Indexed_setting array_element_by_position(uint16_t position);
    uint8_t *filled_mark(const uint8_t *storage);

    mutable std::recursive_mutex record_lock;
    Unit_capabilities capabilities;
    uint8_t capabilities_type = 0;
    uint8_t always_valid_mark = 1;
    // Settings: the 74 fixed rows, then every counted array at its largest capacity.
    uint8_t setting_store[settings_bytes] = {};
    // 1 at the first byte of every setting last applied from a settings stream.
    uint8_t filled_marks[settings_bytes] = {};
    // Live-state area, then the built-in outputs 3..19 that the catalogue does not list.
    uint8_t live_store[live_bytes] = {};
    // 1 at the first byte of every live value read from the connected unit.
    uint8_t read_marks[live_bytes] = {};
};

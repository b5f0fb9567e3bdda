#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

// One record of a settings record stream.
struct Stream_record {
    uint16_t id = 0;
    uint16_t subid = 0;
    QByteArray value;
};

// Settings record streams as lists of records, and what the registry says of them per unit
// type, without touching the program's own record.
namespace settings_records
{

// The records of a stream; nothing when a record is cut short.
std::optional<QVector<Stream_record>> parse(const QByteArray &stream);
QByteArray build(const QVector<Stream_record> &records);

// The size the registry gives (id, subid) on a unit type; 0 when the type has no such setting.
uint16_t registry_size(uint8_t unit_type, uint16_t id, uint16_t subid);

// How many settings the unit type has.
int setting_count(uint8_t unit_type);

// Whether the records are every setting of the unit type, in its order and at its sizes.
bool holds_exactly(uint8_t unit_type, const QVector<Stream_record> &records);

// The records the unit type lacks or has at another size, for a message: how many, and the
// first few as "ID/SUBID, ID/SUBID, ...". Empty when every record fits.
struct Foreign_records {
    int count = 0;
    QString first_few;
};
Foreign_records foreign_records(uint8_t unit_type, const QVector<Stream_record> &records);

// The unit types among `candidates` that have every one of these settings, at these sizes.
QVector<uint8_t> fitting_unit_types(const QVector<Stream_record> &records,
                                    const QVector<uint8_t> &candidates);

// The unit type among `candidates` whose settings are exactly these records, in this order;
// else, of those that have every one of them, the one with the fewest settings (the first of
// equals); else the one that knows most of them (`exact` false in both). 0 when there are no
// candidates.
uint8_t infer_unit_type(const QVector<Stream_record> &records, const QVector<uint8_t> &candidates,
                        bool *exact = nullptr);

// Whether a settings record stream may go to a unit of `unit_type` as it is: the one rule of
// every path that takes a settings file or template for a unit. A stream holding exactly the
// settings of the unit type fits; one holding exactly another known type's settings is that
// type's; otherwise every record must be a setting of the unit type at its size.
struct Type_fit {
    enum class Verdict : uint8_t { fits, damaged, another_type, foreign_records };
    Verdict verdict = Verdict::fits;
    uint8_t file_type = 0;   // another_type: the unit type whose settings the stream holds
    Foreign_records foreign; // foreign_records: the records the unit type lacks
    bool fits() const { return verdict == Verdict::fits; }
};
Type_fit fit_for_unit_type(const QByteArray &stream, uint8_t unit_type);

} // namespace settings_records

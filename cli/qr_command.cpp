/*
 * Encodes a text or the bytes of a file as a QR Code picture for the qr command. run_qr drives the
 * steps: parse fills a qr_request from the arguments, read_input supplies the bytes when an input
 * was named, the encoder builds the symbol, and symbol_image draws it for the PNG writer. Parsing
 * reports by text, where an empty string means success. The encoder object keeps the result, so
 * version, mask and size are read from it after encode, for the picture as well as for the printed
 * line.
 */
#include "qr_command.h"

#include "option_scanner.h"
#include "output_file.h"
#include "qrsymbolencoder.h"
#include "user_file.h"

#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli qr TEXT --out FILE.png [--level L|M|Q|H] [--version N] [--mask M]\n"
    "                           [--no-extend]\n"
    "       configurator-cli qr --input FILE --out FILE.png [OPTIONS]\n"
    "Encodes the bytes of TEXT, or of FILE (a regular file, or '-' for standard input), as a QR\n"
    "Code symbol, writes it as a PNG picture with a quiet zone of four light modules, and prints\n"
    "\"version V mask M size S\" (S modules per side).\n"
    "\n"
    "Options:\n"
    "  -o, --out FILE.png    the PNG picture to write, dark modules black on white\n"
    "  -l, --level L|M|Q|H   error correction level (default M)\n"
    "      --version N       symbol version 1..40, 0 for the smallest that fits (default 0)\n"
    "      --no-extend       fail instead of taking a larger version when N is too small\n"
    "  -m, --mask M|auto     mask pattern 0..7, or auto to choose by penalty (default auto)\n"
    "  -s, --scale N         pixels per module, 1..32 (default 8)\n"
    "  -b, --border N        quiet zone in modules, 0..16 (default 4)\n"
    "  -i, --input FILE      encode the bytes of FILE instead of TEXT\n"
    "  -h, --help            show this text\n"
    "Exit status: 0 written, 1 not encodable or not written, 2 usage error.\n";

// The index of a letter is the level number passed to the encoder: L is 0, M 1, Q 2 and H 3. The
// default level in qr_request depends on this order.
constexpr char level_names[] = "LMQH";

// The defaults must agree with those in usage_text: level 1 is M, version 0 takes the smallest
// that fits, and mask -1 stands for auto.
struct qr_request {
    int level = 1;
    int version = 0;
    bool extend = true; // a larger version when the one asked for is too small
    int mask = -1;
    int scale = 8;
    int border = 4;
    QString output;
    QString input_file;
    // Kept apart from text, so that an empty TEXT still counts as given and a second one is
    // refused.
    bool have_text = false;
    QByteArray text;
};

// Checks and stores one option with its value; returns an error text, empty when it is fine.
QString take_option(const QByteArray &name, const QByteArray &value, qr_request &r)
{
    if (name == "-o" || name == "--out") {
        if (value.isEmpty())
            return QStringLiteral("--out needs a file name");
        r.output = QString::fromLocal8Bit(value);
    } else if (name == "-i" || name == "--input") {
        if (value.isEmpty())
            return QStringLiteral("--input needs a file name");
        r.input_file = QString::fromLocal8Bit(value);
    } else if (name == "-l" || name == "--level") {
        const QByteArray upper = value.toUpper();
        // The size test comes first because upper[0] needs a character. strchr also matches the
        // terminating zero of level_names, so a value of one zero byte gives a pointer to the end;
        // the next test refuses it.
        const char *found = upper.size() == 1 ? std::strchr(level_names, upper[0]) : nullptr;
        if (!found || *found == '\0')
            return QStringLiteral("--level takes L, M, Q or H");
        // The distance from the start is the level: "q" becomes 'Q', which stands at index 2.
        r.level = int(found - level_names);
    } else if (name == "--version") {
        if (!Option_scanner::parse_int(value, 0, QrSymbolEncoder::max_version, r.version))
            return QStringLiteral("--version takes a number from 0 to 40");
    } else if (name == "-m" || name == "--mask") {
        // Only the word auto yields -1 here, since the range given to parse_int starts at 0.
        if (value == "auto")
            r.mask = -1;
        else if (!Option_scanner::parse_int(value, 0, 7, r.mask))
            return QStringLiteral("--mask takes a number from 0 to 7 or auto");
    } else if (name == "-s" || name == "--scale") {
        if (!Option_scanner::parse_int(value, 1, 32, r.scale))
            return QStringLiteral("--scale takes a number from 1 to 32");
    } else if (name == "-b" || name == "--border") {
        if (!Option_scanner::parse_int(value, 0, 16, r.border))
            return QStringLiteral("--border takes a number from 0 to 16");
    } else {
        return QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(name));
    }
    return QString();
}

// Parses the command's arguments into `r`; returns an error text, empty when they are fine,
// or "help" for --help.
QString parse(const QByteArrayList &args, qr_request &r)
{
    Option_scanner scanner(
        [&](const QByteArray &text) -> QString {
            if (r.have_text)
                return QStringLiteral("give one TEXT only (quote a text with blanks)");
            r.have_text = true;
            r.text = text;
            return QString();
        },
        [&](const QByteArray &name, const QByteArray &value) {
            return take_option(name, value, r);
        });
    // A switch carries no value, so it is registered here and not handled in take_option, which
    // expects one.
    scanner.add_switch("--no-extend", [&r] { r.extend = false; });
    scanner.take_dash_as_operand();
    if (const QString error = scanner.scan(args); !error.isEmpty())
        return error;
    // The checks on combinations wait until the scan is over, because options and TEXT may come in
    // any order.
    if (r.have_text && !r.input_file.isEmpty())
        return QStringLiteral("give either TEXT or --input, not both");
    if (!r.have_text && r.input_file.isEmpty())
        return QStringLiteral("nothing to encode: give TEXT or --input FILE");
    if (r.output.isEmpty())
        return QStringLiteral("nowhere to write: give --out FILE.png");
    // Version 0 leaves the choice to the encoder, so there would be no version for --no-extend to
    // hold to.
    if (!r.extend && r.version == 0)
        return QStringLiteral("--no-extend needs --version N");
    return QString();
}

// Standard input, or a regular file: a FIFO or a device could keep the command waiting for
// ever, so a named input must be a file.
bool read_input(const QString &name, QByteArray &data, QString &error)
{
    // One byte over the limit is enough to tell that the input cannot fit.
    const qint64 limit = QrSymbolEncoder::max_input_length + 1;
    if (name != QLatin1String("-")) {
        switch (User_file::read(name, limit, data)) {
        case User_file::Problem::none:
            return true;
        case User_file::Problem::too_large:
            // Only the length matters: limit is max_input_length + 1, which why_not_encoded turns
            // into the message about too many bytes.
            data = QByteArray(int(limit), '\0'); // reported as too long to encode
            return true;
        case User_file::Problem::not_regular:
            error = QStringLiteral("%1 is not a regular file (a folder, device or FIFO); it is "
                                   "not read")
                        .arg(name);
            return false;
        case User_file::Problem::not_found:
            error = QStringLiteral("cannot read %1: no such file").arg(name);
            return false;
        default:
            error = QStringLiteral("cannot read %1").arg(name);
            return false;
        }
    }
    QFile file;
    // Reading stops at limit, so an endless input ends one byte too long and is refused instead of
    // filling the memory.
    if (file.open(stdin, QIODevice::ReadOnly))
        data = file.read(limit);
    // An open file with an error set means that reading broke off; without this test the bytes
    // received so far would be encoded as if they were the whole input.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read %1: %2").arg(name, file.errorString());
        return false;
    }
    return true;
}

// Finds the reason for a failed encode by trying the causes in order: empty input, more bytes than
// a symbol can ever hold, too much for the version asked for, and finally too much for the level.
QString why_not_encoded(const qr_request &r, int length, QrSymbolEncoder &encoder)
{
    const QString level = QString(QLatin1Char(level_names[r.level]));
    if (length == 0)
        return QStringLiteral("nothing to encode: the input is empty");
    if (length > QrSymbolEncoder::max_input_length)
        return QStringLiteral("the input is longer than %1 bytes")
            .arg(QrSymbolEncoder::max_input_length);
    // A second attempt with larger versions allowed. If it succeeds, encoder.version holds the
    // version needed, which the message quotes. The symbol itself is not used, so the fixed mask 0
    // will do.
    if (!r.extend && encoder.encode(r.level, r.version, true, 0, r.text.constData(), length))
        return QStringLiteral("the input needs version %1 at level %2; --no-extend keeps %3")
            .arg(encoder.version)
            .arg(level)
            .arg(r.version);
    return QStringLiteral("the input does not fit a QR Code symbol at level %1").arg(level);
}

// Draws each module as a square of scale pixels, with border light modules on every side. For 21
// modules, border 4 and scale 8 the side is (21 + 8) * 8 = 232 pixels, and the first module starts
// at pixel 4 * 8 = 32.
QImage symbol_image(const QrSymbolEncoder &encoder, int border, int scale)
{
    const int n = encoder.symbol_size;
    const int side = (n + 2 * border) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    // A new QImage has undefined content, so it is filled first. The white also serves as the
    // quiet zone and the light modules, which leaves only the dark ones to draw.
    image.fill(255);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (!encoder.dark(x, y))
                continue;
            for (int py = 0; py < scale; ++py) {
                // QImage pads its rows to a multiple of four bytes, so each row is found through
                // scanLine and not by multiplying the side. In this format a pixel is one byte, so
                // the memset below blackens exactly scale pixels.
                uchar *line = image.scanLine((y + border) * scale + py);
                std::memset(line + (x + border) * scale, 0, size_t(scale));
            }
        }
    }
    return image;
}

int run_qr(const cli_global_options &, const QByteArrayList &args)
{
    qr_request r;
    const QString error = parse(args, r);
    // The request for help travels in the error text, so it must be tested before the general
    // check, which would report it as a usage error.
    if (error == QLatin1String("help")) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (!error.isEmpty())
        return command_usage_error(qr_command, error);
    // Tested before any input is read, so that a bad output path fails at once instead of after
    // waiting for standard input.
    if (const QString problem = Output_file::problem(r.output); !problem.isEmpty())
        return command_failure(qr_command, problem);

    // r.text is still empty here, because parse refuses TEXT together with --input.
    if (!r.input_file.isEmpty()) {
        QString read_error;
        if (!read_input(r.input_file, r.text, read_error))
            return command_failure(qr_command, read_error);
    }

    // Storage for the largest symbol, too much for the stack.
    auto encoder = std::make_unique<QrSymbolEncoder>();
    const int length = r.text.size();
    // A positive length is passed even for text, so that a file's zero bytes are encoded too.
    if (length == 0 ||
        !encoder->encode(r.level, r.version, r.extend, r.mask, r.text.constData(), length))
        return command_failure(qr_command, why_not_encoded(r, length, *encoder));

    QString write_error;
    if (!Output_file::write_png(r.output, symbol_image(*encoder, r.border, r.scale), write_error))
        return command_failure(qr_command, write_error);
    // Printed only after the picture has been written. The values come from the encoder and not
    // from the request, where version 0 and mask -1 leave the choice open.
    std::printf("version %d mask %d size %d\n", encoder->version, encoder->mask,
                encoder->symbol_size);
    return 0;
}

} // namespace

const cli_command qr_command = {
    "qr", "encode a text as a QR Code symbol in a PNG picture", usage_text, false, run_qr,
};

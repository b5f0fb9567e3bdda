/*
 * Makes the product label of one unit as a PNG or a one-page PDF, from an IMEI that is typed or
 * read from the unit. run_label parses into a label_request, checks the typed IMEI and the output
 * path, asks the unit if no IMEI was given, composes the picture and writes it. The label_request
 * carries the choices through these steps, and read_unit_imei fills its empty imei. Cheap checks
 * come before the unit is contacted, and the IMEI line is printed after the file is written, so
 * its presence on standard output means success.
 */
#include "label_command.h"

#include "cli_session.h"
#include "device_config.h"
#include "imei_rule.h"
#include "label_layout.h"
#include "labelprinter.h"
#include "option_scanner.h"
#include "output_file.h"
#include "peer_text.h"
#include "state_catalogue.h"
#include "unit_session.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli label IMEI --out FILE.png|FILE.pdf [--model M] [--dpi D]\n"
    "                              [--date YYYY-MM] [--lang ru|en] [--any-text]\n"
    "       configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN]\n"
    "                        label --out FILE.png|FILE.pdf [OPTIONS]\n"
    "Composes the product label of a unit: the model's template picture, the IMEI as text and as\n"
    "a QR code, and the month of issue. Without IMEI it reads the IMEI from the unit (USB search,\n"
    "--serial or --relay with --unit), as the configurator does after connecting. Prints\n"
    "\"IMEI I\" on standard output.\n"
    "An IMEI is 15 digits; one typed here must also end with its check digit (Luhn), which\n"
    "catches a mistyped digit. Anything else is refused, naming why, and nothing is written.\n"
    "\n"
    "Options:\n"
    "  -o, --out FILE       FILE.png: the label picture, on white; FILE.pdf: one page of the\n"
    "                       label's size, the page a label printer gets\n"
    "  -m, --model M        label model 0..255 (default 8): 0-3, 5, 8 and any other are\n"
    "                       29 x 19 mm labels, 4 and 6 are 48 x 29 mm; 0-6 and 8 have a template\n"
    "  -d, --dpi D          resolution in dots per inch, 100..2400 (default 600)\n"
    "      --date YYYY-MM   month of issue (default: this month)\n"
    "      --lang ru|en     language of the label's texts (default ru)\n"
    "      --any-text       print the typed IMEI text as it is, without the IMEI checks\n"
    "  -h, --help           show this text\n"
    "Exit status: 0 written, 1 no IMEI or not an IMEI, not encodable or not written, 2 usage\n"
    "error.\n";

// The defaults are those the usage text names; the issue date is taken when the request is
// created, so it is the month of the run.
struct label_request {
    QString imei; // empty: read it from the unit
    QString output;
    bool pdf = false;
    int model = 8;
    int dpi = 600;
    QDate issued = QDate::currentDate();
    bool any_text = false; // the typed text is printed as it is, on purpose
};

// Checks and stores one option with its value; returns an error text, empty when it is fine.
QString take_option(const QByteArray &name, const QByteArray &value, label_request &r)
{
    if (name == "-o" || name == "--out") {
        r.output = QString::fromLocal8Bit(value);
        // The suffix alone picks the format, in either case: label.PDF gives a PDF. It is what
        // follows the last dot, so a.pdf.png is a PNG.
        const QString suffix = QFileInfo(r.output).suffix().toLower();
        if (suffix != QLatin1String("png") && suffix != QLatin1String("pdf"))
            return QStringLiteral("--out takes a file name ending in .png or .pdf");
        r.pdf = suffix == QLatin1String("pdf");
    } else if (name == "-m" || name == "--model") {
        if (!Option_scanner::parse_int(value, 0, 255, r.model))
            return QStringLiteral("--model takes a number from 0 to 255");
    } else if (name == "-d" || name == "--dpi") {
        if (!Option_scanner::parse_int(value, 100, 2400, r.dpi))
            return QStringLiteral("--dpi takes a number from 100 to 2400");
    } else if (name == "--date") {
        // QDate needs a day, so the first is added: 2026-05 is read as 2026-05-01. The length test
        // below holds the typed text to seven characters.
        r.issued = QDate::fromString(QString::fromLatin1(value) + QStringLiteral("-01"),
                                     QStringLiteral("yyyy-MM-dd"));
        if (!r.issued.isValid() || value.size() != 7)
            return QStringLiteral("--date takes a month as YYYY-MM, not \"%1\"")
                .arg(QString::fromLocal8Bit(value));
    } else {
        return QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(name));
    }
    return QString();
}

// Parses the command's arguments into `r`; returns an error text, empty when they are fine,
// or "help" for --help.
QString parse(const QByteArrayList &args, label_request &r)
{
    // Kept apart from r.imei, as a typed empty argument and no argument both leave that empty.
    bool have_imei = false;
    Option_scanner scanner(
        [&](const QByteArray &imei) -> QString {
            if (have_imei)
                return QStringLiteral("give one IMEI only");
            have_imei = true;
            r.imei = QString::fromLocal8Bit(imei);
            return QString();
        },
        [&](const QByteArray &name, const QByteArray &value) {
            return take_option(name, value, r);
        });
    scanner.add_switch("--any-text", [&r] { r.any_text = true; });
    // For --help the scanner's "help" comes back here like an error, so the checks below, such as
    // the missing --out, do not hide it.
    if (const QString error = scanner.scan(args); !error.isEmpty())
        return error;
    // An empty argument, as from an unset shell variable, must not pass for "read it from the
    // unit".
    if (have_imei && r.imei.isEmpty())
        return QStringLiteral("the IMEI is empty");
    if (r.any_text && !have_imei)
        return QStringLiteral("--any-text needs the text to print");
    if (r.output.isEmpty())
        return QStringLiteral("nowhere to write: give --out FILE.png or --out FILE.pdf");
    return QString();
}

// The PDF goes through the printer's own path into a scratch file, then whole into place.
bool write_pdf(const label_request &r, LabelPrinter &printer, const QImage &label, QString &error)
{
    // The directory and the PDF in it are removed when this goes out of scope, so the file is read
    // back before returning.
    const QTemporaryDir scratch;
    // The page size comes from the model's layout in millimetres, so the PDF page is the label
    // itself: 29 x 19 for model 8.
    const label_layout layout = label_layout::for_model(r.model, r.dpi);
    label_page page;
    page.label_width_mm = layout.size_mm.width();
    page.label_height_mm = layout.size_mm.height();
    page.pdf_file = scratch.filePath(QStringLiteral("label.pdf"));
    if (!scratch.isValid() || !printer.print_image(page, label)) {
        error = printer.error_text();
        return false;
    }
    QFile pdf(page.pdf_file);
    if (!pdf.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read back %1: %2").arg(page.pdf_file, pdf.errorString());
        return false;
    }
    return Output_file::write(r.output, pdf.readAll(), error);
}

// The IMEI does not come back from the request: the session's answer lands in the shared
// Device_config, and this reads it from there.
QString imei_of_record()
{
    return Device_config::shared().live_text(live_param::imei);
}

// Connects as the configurator does, asks the unit for its IMEI and reads it from the record.
int read_unit_imei(const cli_global_options &options, QString &imei)
{
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(label_command, problem);
    Cli_session session(options);
    if (const Outcome opened = session.open(); !opened.ok())
        return session.fail(label_command, opened);
    const Outcome read =
        session.run(Request_kind::imei, [](Unit_session &unit) { unit.read_imei(); });
    imei = imei_of_record();
    const Unit_session::Failed_reads failed = session.unit().failed_reads();
    // An IMEI answer that could not be read is reported before the general outcome, since it can
    // name the size that came; read.ok() is tested next, so even a non-empty IMEI is refused after
    // a failed request.
    if (imei.isEmpty() && failed.count > 0 && failed.first_id == live_param::imei)
        return session.fail(
            label_command,
            QStringLiteral("the unit gave no IMEI: %1; no label is made")
                .arg(imei_rule::describe_unread(failed.first_size, live_param::imei_size)));
    if (!read.ok())
        return session.fail(label_command, read);
    if (imei.isEmpty())
        return session.fail(label_command, QStringLiteral("the unit gave no IMEI"));
    // The reported text is checked as reported, not as typed, and is cut to 40 characters and
    // escaped in the message, as it comes from the unit.
    if (const imei_rule::Problem problem = imei_rule::check(imei, imei_rule::Source::reported);
        problem != imei_rule::Problem::none)
        return session.fail(
            label_command,
            QStringLiteral("the unit reports IMEI \"%1\": %2; no label is made")
                .arg(peer_text::escaped(imei.left(40)), imei_rule::describe(problem, imei)));
    return 0;
}

int run_label(const cli_global_options &options, const QByteArrayList &args)
{
    label_request r;
    const QString error = parse(args, r);
    if (error == QLatin1String("help")) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (!error.isEmpty())
        return command_usage_error(label_command, error);
    if (!r.imei.isEmpty() && options.reaches_a_unit())
        return command_usage_error(
            label_command, QStringLiteral("give an IMEI or a unit to read it from, not both"));
    if (!r.imei.isEmpty() && !r.any_text) {
        const imei_rule::Problem problem = imei_rule::check(r.imei, imei_rule::Source::typed);
        if (problem != imei_rule::Problem::none)
            return command_failure(label_command,
                                   QStringLiteral("%1; nothing written (--any-text prints any "
                                                  "text)")
                                       .arg(imei_rule::describe(problem, r.imei)));
    }
    // Tested before the unit is asked, so a bad path does not cost a connection.
    if (const QString problem = Output_file::problem(r.output); !problem.isEmpty())
        return command_failure(label_command, problem);

    // parse refuses a typed empty IMEI, so empty here means none was given. A nonzero return is
    // the exit status; 0 means r.imei is filled and checked.
    if (r.imei.isEmpty()) {
        if (const int failed = read_unit_imei(options, r.imei))
            return failed;
    }

    LabelPrinter printer(label_page{});
    // The IMEI goes in twice, so the label's text and its QR code carry the same value.
    const QImage label = printer.compose_front_label(r.imei, r.imei, r.dpi, r.model, r.issued);
    if (label.isNull())
        return command_failure(label_command,
                               QStringLiteral("the IMEI \"%1\" cannot be encoded as a QR code; "
                                              "nothing written")
                                   .arg(r.imei.left(40)));
    QString write_error;
    // The PNG is put on white first; the PDF takes the picture as composed.
    if (!(r.pdf ? write_pdf(r, printer, label, write_error)
                : Output_file::write_png(r.output, LabelPrinter::on_white(label), write_error)))
        return command_failure(label_command, write_error);
    std::printf("IMEI %s\n", r.imei.toLocal8Bit().constData());
    return 0;
}

} // namespace

// Initialised by position: the values must stay in the order of cli_command's members.
const cli_command label_command = {
    "label",    "compose a unit's product label as a PNG picture or a PDF page",
    usage_text, true,
    run_label,  nullptr,
    true,
};

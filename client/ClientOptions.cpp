// Parsing of eventdash-client's command line on QCommandLineParser.
#include "ClientOptions.h"

#include "EventDashConfig.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>

#include <vector>

namespace EventDashClient {

namespace {

// Qt's own options that take a value; QApplication consumes them, we only step over them.
bool isQtOptionWithValue(const QString& arg)
{
    // An option listed here makes the parser's input loop drop two arguments, so a flag put in
    // this list by mistake would swallow the argument after it.
    static const QStringList withValue = {
        "-platform", "-platformpluginpath", "-platformtheme", "-plugin",     "-qmljsdebugger",
        "-style",    "-stylesheet",         "-display",       "-geometry",   "-title",
        "-session",  "-qwindowgeometry",    "-qwindowtitle",  "-qwindowicon"};
    return withValue.contains(arg);
}

// Flags are kept apart from the options with a value because only the flag itself is skipped: in
// "-reverse --help" the --help must still reach the client's parser.
bool isQtFlag(const QString& arg)
{
    static const QStringList flags = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    return flags.contains(arg);
}

// Every option of the client, in the order --help lists them.
struct OptionSet
{
    // The members serve twice: they are registered with the parser and their texts become the
    // --help list, so a changed name, value name or description shows in both. Code below also
    // recognises an option by its member's address.
    QCommandLineOption dataDir{
        QStringLiteral("data-dir"),
        QStringLiteral("Keeps the device registry, settings, window state and logs in DIR "
                       "(default: the standard per-user folders, see Environment)."),
        QStringLiteral("DIR")};
    // The macro is joined to the neighbouring literals at compile time, so it has to expand to a
    // plain string literal; a QString or a constant would not build here.
    QCommandLineOption pluginDir{
        QStringLiteral("plugin-dir"),
        QStringLiteral("Loads the AI modules from DIR (default: the installed plug-in folder, "
                       "<program folder>/" EVENTDASH_PLUGIN_DIR_FROM_BIN ")."),
        QStringLiteral("DIR")};
    QCommandLineOption lang{
        QStringLiteral("lang"),
        QStringLiteral("Language of the texts: en or de (default: the system's, else "
                       "en)."),
        QStringLiteral("CODE")};
    // A QCommandLineOption takes a single value, so only NAME belongs to the option itself. URL
    // and USER arrive as positional arguments, and the help listing appends them to the synopsis
    // by hand.
    QCommandLineOption addDevice{
        QStringLiteral("add-device"),
        QStringLiteral("Registers the device NAME at URL (http:// or https://) with the user name "
                       "USER, prints its GUID and exits. The password is never stored: name the "
                       "environment variable that holds it with --password-env, or leave it out "
                       "to be asked at first use."),
        QStringLiteral("NAME")};
    // What is given here is the variable's name. Parsing only stores that name and does not read
    // the variable, so an unset variable is not noticed at this stage.
    QCommandLineOption passwordEnv{
        QStringLiteral("password-env"),
        QStringLiteral("With --add-device: the environment variable that holds the password."),
        QStringLiteral("VAR")};
    QCommandLineOption caFile{
        QStringLiteral("ca-file"),
        QStringLiteral("With --add-device: the certificate (PEM) of the authority that issued "
                       "the device's HTTPS certificate, for a device with a private CA or a "
                       "self-signed certificate."),
        QStringLiteral("FILE")};
    QCommandLineOption listDevices{
        QStringLiteral("list-devices"),
        QStringLiteral("Prints the registered devices, one per line: name, GUID, URL, user and "
                       "where the password comes from (never the password), and exits.")};
    QCommandLineOption check{
        QStringLiteral("check"),
        QStringLiteral("With --list-devices: asks each device at once and adds its state "
                       "(reachable, password needed, wrong password, certificate not trusted, "
                       "cannot be reached, ...) and the reason.")};
    QCommandLineOption removeDevice{
        QStringLiteral("remove-device"),
        QStringLiteral("Removes the device, by name or GUID, with its dashboard settings, its "
                       "stored figures and its password in the keyring, and exits."),
        QStringLiteral("NAME|GUID")};
    QCommandLineOption autoSetup{
        QStringLiteral("auto-setup"),
        QStringLiteral("Runs the first module's setup with the first device and waits for its "
                       "search.")};
    QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("Writes a PNG of the window once it is shown (after --auto-setup's search, "
                       "when given) and exits."),
        QStringLiteral("FILE")};
    // The parser accepts any file name; the extension is not examined while parsing.
    QCommandLineOption report{
        QStringLiteral("report"),
        QStringLiteral("Searches the device once and writes the dashboard to FILE, without a "
                       "window; the format follows the extension: .csv, .pdf or .png. Nothing "
                       "is written when anything fails."),
        QStringLiteral("FILE")};
    QCommandLineOption device{
        QStringLiteral("device"),
        QStringLiteral("With --report: the device, by name or GUID (default: the device of the "
                       "stored settings, else the first registered)."),
        QStringLiteral("NAME|GUID")};
    QCommandLineOption allDevices{
        QStringLiteral("all-devices"),
        QStringLiteral("With --report: the site overview instead of one dashboard: every "
                       "registered device asked side by side, one row each with its state, its "
                       "events, the previous period's and the trend, then the site total. No "
                       "password is asked for: a device without one is a row that says so. "
                       "Exit status 5 when the file was written but a device did not answer.")};
    QCommandLineOption days{
        QStringLiteral("days"),
        QStringLiteral("With --report: the period, 7 or 31 days (default: the stored one)."),
        QStringLiteral("7|31")};
    // The name is passed on as typed: an unknown one is not refused during parsing, unlike a wrong
    // value of --days or --by.
    QCommandLineOption period{
        QStringLiteral("period"),
        QStringLiteral("With --report: the period instead of --days: today, yesterday, this-week, "
                       "last-week, this-month, last-month, last-7-days, last-31-days, "
                       "last-90-days or last-12-months (weeks start on the locale's first day)."),
        QStringLiteral("NAME")};
    QCommandLineOption from{
        QStringLiteral("from"),
        QStringLiteral("With --report and --to: the period from this local day to that one, both "
                       "included."),
        QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption to{QStringLiteral("to"),
                          QStringLiteral("With --report and --from: the period's last day."),
                          QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption by{
        QStringLiteral("by"),
        QStringLiteral("With --report: the events by time counted by hour (periods up to two "
                       "days, where the device counts hours), day, week or month (default: "
                       "chosen for the period's length)."),
        QStringLiteral("hour|day|week|month")};
    QCommandLineOption types{
        QStringLiteral("types"),
        QStringLiteral("With --report: the event type keys to show, separated by commas "
                       "(default: the stored selection)."),
        QStringLiteral("a,b,c")};
    // Help and version are declared as ordinary options, so the parser only records them and
    // neither prints nor exits; acting on them is left to the caller. The long name comes last,
    // which is the one error messages take with names().last().
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Prints this help and exits.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QStringLiteral("Prints the version and exits.")};

    // The pointers refer to this object's own members: they are valid only as long as the set
    // lives, and comparing one with &set.addDevice works only within the same set, not with a
    // copy.
    std::vector<const QCommandLineOption*> all() const
    {
        // A new member must be added here as well. Left out, it would be unknown to the parser and
        // absent from --help, since both walk this list. The order also decides which option is
        // named first when several lack their value.
        return {&dataDir,    &pluginDir,   &lang,      &addDevice,    &passwordEnv,
                &caFile,     &listDevices, &check,     &removeDevice, &autoSetup,
                &screenshot, &report,      &device,    &allDevices,   &days,         &period,
                &from,       &to,          &by,        &types,        &help,
                &version};
    }
};

// Resolves against the working directory at the time of parsing, so a later change of directory
// does not move the file. In /home/u/work, "../out/./a.pdf" becomes "/home/u/out/a.pdf"; an
// absolute path is only tidied. An empty path would become the working directory itself, which is
// why callers test isSet first and empty values are refused beforehand.
QString absolutePath(const QString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// "  --name VALUE" or "  -h, --help", as --help shows an option.
QString optionSynopsis(const QCommandLineOption& option)
{
    // The names keep their declared order, so the short form of help comes before the long one.
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = QStringLiteral("  ") + names.join(QStringLiteral(", "));
    // An empty value name is how an option without a value is recognised, here as in the check for
    // missing values.
    if (!option.valueName().isEmpty())
        text += QLatin1Char(' ') + option.valueName();
    return text;
}

// Breaks `text` into lines of at most `width` characters, each indented by `indent` spaces.
QString wrapped(const QString& text, int indent, int width)
{
    // The width counts the text alone, without the indent: 6 spaces and a width of 74 give lines
    // of at most 80 columns.
    QString out;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space that would join the word to the line. With width 10, "asks each" has
        // 9 characters and "device" 6, so 9 + 1 + 6 = 16 starts a new line. The test for an empty
        // line lets a word longer than the width stand on a line of its own, unbroken, and keeps
        // blank lines out.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            out += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The loop writes a line only when the next word does not fit, so the last one is still
    // pending here. An empty text leaves nothing pending and gives an empty string.
    if (!line.isEmpty())
        out += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
    return out;
}

} // namespace

// The steps are: drop Qt's arguments, parse the rest, refuse missing values, then copy and check
// each option, and last check which options may stand together. The first problem ends the run,
// and `options` may then be partly filled. Several fields are written only when their option is
// present, so the caller should pass a fresh ClientOptions.
bool parseClientOptions(const QStringList& args, ClientOptions& options, QString& error)
{
    // QCommandLineParser takes the first list element for the program name and skips it. `args`
    // starts after that name, so without this entry the first real argument would be lost.
    QStringList own{QStringLiteral("eventdash-client")};
    for (int i = 0; i < args.size(); ++i) {
        // The extra step passes over the value: "-style fusion --help" leaves only --help. If the
        // option is the last argument, the index just runs past the end and the loop stops.
        if (isQtOptionWithValue(args.at(i)))
            ++i;
        else if (!isQtFlag(args.at(i)))
            own << args.at(i);
    }

    const OptionSet set;
    // In its default mode this parser reads a word after a single dash as a row of one-letter
    // options, so "-platform" would be taken for -p, -l, -a and so on and fail as unknown. Qt's
    // options therefore have to be gone before this point.
    QCommandLineParser parser;
    for (const QCommandLineOption* option : set.all())
        parser.addOption(*option);
    // Returns false so that a check can set the error and leave in one statement. The text is
    // taken by value because it is shortened.
    const auto fail = [&](QString problem) {
        // The final full stop goes so that the hint can follow in the same sentence: "--days
        // expects 7 or 31." becomes "--days expects 7 or 31 (see eventdash-client --help)".
        if (problem.endsWith(QLatin1Char('.')))
            problem.chop(1);
        error = problem + QStringLiteral(" (see eventdash-client --help)");
        return false;
    };
    // parse() reports a problem through its result, whereas process() would print it and end the
    // program itself.
    if (!parser.parse(own))
        return fail(parser.errorText());

    // A value that looks like the next option is a forgotten value, not a folder named "--x"; an
    // empty one names nothing (only the device command reports an empty device name itself).
    for (const QCommandLineOption* option : set.all()) {
        // Options without a value are skipped, and so are those not given, whose value would read
        // as empty and look like a missing one.
        if (option->valueName().isEmpty() || !parser.isSet(*option))
            continue;
        const QString value = parser.value(*option);
        // The parser takes the next argument as the value whatever it looks like: in "--data-dir
        // --list-devices" the folder would be "--list-devices" and the command would vanish. After
        // this check, an empty string in a field such as removeDevice or reportDevice reliably
        // means that the option was not given.
        if (value.startsWith(QLatin1String("--")) || (value.isEmpty() && option != &set.addDevice))
            return fail(QStringLiteral("Missing value after '--%1'.").arg(option->names().last()));
    }

    // Both are stored before the checks below, so they stay set even when one of those returns
    // false. They do not switch the checks off.
    options.help = parser.isSet(set.help);
    options.version = parser.isSet(set.version);
    // Without the isSet test, an absent option would turn into the working directory instead of
    // staying empty, and empty is what selects the standard folders.
    if (parser.isSet(set.dataDir))
        options.dataDir = absolutePath(parser.value(set.dataDir));
    if (parser.isSet(set.pluginDir))
        options.pluginDir = absolutePath(parser.value(set.pluginDir));
    if (parser.isSet(set.lang)) {
        // Stored before it is tested, so after a refusal the field holds the refused code.
        options.lang = parser.value(set.lang);
        // The code becomes part of a file path: letters and one region part only.
        static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}(_[A-Za-z]{2})?$"));
        // Only the shape is tested: "de" and "zh_CN" match, "../de" does not. A well-formed code
        // with no language file behind it, perhaps "fr", still passes here.
        if (!code.match(options.lang).hasMatch())
            return fail(QStringLiteral("--lang expects a language code such as en or zh_CN."));
    }
    options.listDevices = parser.isSet(set.listDevices);
    options.checkDevices = parser.isSet(set.check);
    // value() gives an empty string for an option that was not given, so no isSet test is needed
    // for values that are stored as typed.
    options.removeDevice = parser.value(set.removeDevice);
    if (parser.isSet(set.caFile))
        options.caFile = absolutePath(parser.value(set.caFile));
    options.autoSetup = parser.isSet(set.autoSetup);
    if (parser.isSet(set.screenshot))
        options.screenshotFile = absolutePath(parser.value(set.screenshot));
    options.passwordEnv = parser.value(set.passwordEnv);

    // From here on a non-empty reportFile stands for "--report was given": an empty value was
    // refused above and an absent option leaves the field alone. The checks on combinations below
    // rely on this.
    if (parser.isSet(set.report))
        options.reportFile = absolutePath(parser.value(set.report));
    options.reportDevice = parser.value(set.device);
    options.reportAllDevices = parser.isSet(set.allDevices);
    if (parser.isSet(set.days)) {
        const QString value = parser.value(set.days);
        // The text is compared, not the number, so "07" or "+7" is refused and the conversion
        // below cannot fail. The 0 that means "not given" can therefore not be typed.
        if (value != QLatin1String("7") && value != QLatin1String("31"))
            return fail(QStringLiteral("--days expects 7 or 31."));
        options.reportDays = value.toInt();
    }
    if (parser.isSet(set.period)) {
        options.reportPeriod = parser.value(set.period);
        // This covers --period against both other ways to give the period; --days against --from
        // and --to is tested in the next block, so each pair is refused once.
        if (parser.isSet(set.days) || parser.isSet(set.from) || parser.isSet(set.to))
            return fail(QStringLiteral("--period, --days and --from/--to are separate choices."));
    }
    if (parser.isSet(set.from) || parser.isSet(set.to)) {
        // One end alone is an error; no open-ended period and no default for the other end is
        // assumed.
        if (!parser.isSet(set.from) || !parser.isSet(set.to))
            return fail(QStringLiteral("--from and --to go together."));
        if (parser.isSet(set.days))
            return fail(QStringLiteral("--period, --days and --from/--to are separate choices."));
        static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        for (const QCommandLineOption* option : {&set.from, &set.to}) {
            const QString value = parser.value(*option);
            const QDate date = QDate::fromString(value, Qt::ISODate);
            // Both tests are needed. The pattern demands the full digits, so "2024-2-3" is
            // refused, while isValid checks the calendar: "2024-02-30" has the right shape but is
            // no day.
            if (!day.match(value).hasMatch() || !date.isValid())
                return fail(QStringLiteral("--%1 expects a day as YYYY-MM-DD, not '%2'.")
                                .arg(option->names().last(), value));
            (option == &set.from ? options.reportFrom : options.reportTo) = date;
        }
        // Equal dates pass and mean a period of one day, as both ends are included. The comparison
        // has to wait until the loop has filled both fields.
        if (options.reportFrom > options.reportTo)
            return fail(QStringLiteral("--from must not be after --to."));
    }
    // Only the word is checked. Whether hours suit the length of the period or the device is not
    // decided here.
    if (parser.isSet(set.by)) {
        options.reportBucket = parser.value(set.by);
        static const QStringList buckets = {QStringLiteral("hour"), QStringLiteral("day"),
                                            QStringLiteral("week"), QStringLiteral("month")};
        if (!buckets.contains(options.reportBucket))
            return fail(QStringLiteral("--by expects hour, day, week or month."));
    }
    if (parser.isSet(set.types)) {
        // "a, b,,c" gives a, b and c: the empty part between the commas is dropped and the blanks
        // around a key are trimmed. A value of "," leaves no part at all and is refused below.
        options.reportTypes = parser.value(set.types).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString& type : options.reportTypes)
            type = type.trimmed();
        if (options.reportTypes.isEmpty())
            return fail(QStringLiteral("--types expects event type keys separated by commas."));
    }
    // This runs after the values were checked, so "--days 5" without --report is answered with the
    // complaint about the number, not the one about the missing --report.
    if (options.reportFile.isEmpty() &&
        (parser.isSet(set.device) || parser.isSet(set.days) || parser.isSet(set.types) ||
         parser.isSet(set.period) || parser.isSet(set.from) || parser.isSet(set.to) ||
         parser.isSet(set.by) || options.reportAllDevices))
        return fail(QStringLiteral("--device, --all-devices, --days, --period, --from, --to, --by "
                                   "and --types belong to --report."));
    // Every device counts the types of its own settings, by day: the overview's rows.
    if (options.reportAllDevices &&
        (parser.isSet(set.device) || parser.isSet(set.types) || parser.isSet(set.by)))
        return fail(QStringLiteral("--all-devices reports every device: --device, --types and "
                                   "--by belong to the report of one."));
    // --check, --password-env and --ca-file need no mention here: each is refused further down
    // unless its own device command is present, and those commands are excluded by this test.
    if (!options.reportFile.isEmpty() &&
        (options.autoSetup || !options.screenshotFile.isEmpty() || options.listDevices ||
         parser.isSet(set.addDevice) || parser.isSet(set.removeDevice)))
        return fail(QStringLiteral("--report is a command of its own."));

    // --add-device takes NAME as its value and URL USER as the two free arguments.
    const QStringList free = parser.positionalArguments();
    options.addDevice = parser.isSet(set.addDevice);
    // For "--add-device Lobby URL admin" the parser yields "Lobby" as the option's value and
    // "URL", "admin" as the free arguments, in that order. An empty name is let through for the
    // device command to report, and the URL's form is not checked here.
    if (options.addDevice) {
        if (free.size() != 2)
            return fail(QStringLiteral("--add-device needs NAME URL USER."));
        options.deviceName = parser.value(set.addDevice);
        options.deviceUrl = free.at(0);
        options.deviceUser = free.at(1);
    } else if (!free.isEmpty()) {
        // Only --add-device has a use for free arguments, so a stray word is an error and not
        // ignored: "--list-devices now" fails with 'now' in the message.
        return fail(QStringLiteral("Unexpected argument '%1'.").arg(free.front()));
    }
    if (!options.passwordEnv.isEmpty() && !options.addDevice)
        return fail(QStringLiteral("--password-env belongs to --add-device."));
    if (parser.isSet(set.caFile) && !options.addDevice)
        return fail(QStringLiteral("--ca-file belongs to --add-device."));
    if (options.checkDevices && !options.listDevices)
        return fail(QStringLiteral("--check belongs to --list-devices."));
    // Each command counts as 1, so any two together give at least 2. --remove-device is counted by
    // its presence on the command line, as it has no flag of its own in `options`.
    if (int(options.addDevice) + int(options.listDevices) + int(parser.isSet(set.removeDevice)) > 1)
        return fail(QStringLiteral(
            "--add-device, --list-devices and --remove-device are separate commands."));
    return true;
}

QString clientUsage()
{
    // The synopsis, the environment section and the exit status list are written by hand; only the
    // option list between them is built from OptionSet. A new option appears there by itself, but
    // the lines here must be kept in step with parseClientOptions.
    QString text = QStringLiteral(
        "Usage: eventdash-client [OPTION]...\n"
        "  or:  eventdash-client [--data-dir DIR] --add-device NAME URL USER [--password-env V] [--ca-file F]\n"
        "  or:  eventdash-client [--data-dir DIR] --list-devices [--check]\n"
        "  or:  eventdash-client [--data-dir DIR] --remove-device NAME|GUID\n"
        "  or:  eventdash-client [--data-dir DIR] --report FILE [--device D] [--days N] [--types T]\n"
        "  or:  eventdash-client [--data-dir DIR] --report FILE [--device D] [--period NAME] [--by B]\n"
        "  or:  eventdash-client [--data-dir DIR] --report FILE [--device D] --from DAY --to DAY [--by B]\n"
        "  or:  eventdash-client [--data-dir DIR] --report FILE --all-devices [--days N | --period NAME]\n"
        "  or:  eventdash-client --help | --version\n"
        "\n"
        "Shows the event statistics of AI analysis devices: without a device command or\n"
        "--report, opens the window with the dashboards of its modules. Options take\n"
        "their value as --option VALUE or --option=VALUE; Qt's own options (-platform,\n"
        "-style, ...) are passed on to Qt.\n"
        "\n"
        "Options:\n");
    // A second, separate set is enough because only its names and texts are read. It has to
    // outlive the loop, which holds pointers into it.
    const OptionSet set;
    for (const QCommandLineOption* option : set.all()) {
        QString synopsis = optionSynopsis(*option);
        // The two free arguments are not part of the option object, so without this the listing
        // would show --add-device with NAME alone.
        if (option == &set.addDevice)
            synopsis += QStringLiteral(" URL USER");
        const QString description = wrapped(option->description(), 6, 74);
        text += synopsis + QLatin1Char('\n') + description;
    }
    // The exit codes below repeat the values of ClientExitCode as text, so a change to that enum
    // has to be made here too.
    text += QStringLiteral(
        "\n"
        "Environment:\n"
        "  EVENTDASH_DATA_DIR  the data folder when --data-dir is not given; everything is kept\n"
        "                      in it, the logs in its logs/ folder\n"
        "  XDG_CONFIG_HOME     without either: the device registry, settings and window state\n"
        "                      in $XDG_CONFIG_HOME/eventdash (default ~/.config/eventdash)\n"
        "  XDG_DATA_HOME       the modules' data in $XDG_DATA_HOME/eventdash\n"
        "                      (default ~/.local/share/eventdash)\n"
        "  XDG_STATE_HOME      the log in $XDG_STATE_HOME/eventdash/logs\n"
        "                      (default ~/.local/state/eventdash/logs)\n"
        "  the variable named by --password-env holds that device's password\n"
        "\n"
        "Devices, passwords and certificates:\n"
        "  The window's Devices dialog adds, edits, tests and removes devices as the device\n"
        "  commands do, and says what is wrong with each (with its fix). A password is never\n"
        "  written to a file: it comes from the variable named by --password-env, or is asked\n"
        "  for in the window (on the terminal for --report, when standard input is one) and\n"
        "  kept in memory; the password dialog can remember it in the desktop's keyring\n"
        "  (Secret Service), off unless chosen. An empty password is never sent, and one the\n"
        "  device refused is not sent again until another is given. An HTTPS device's\n"
        "  certificate must be trusted by the system, by the CA file (--ca-file or the\n"
        "  Devices dialog), or by trusting that certificate itself (its SHA-256 fingerprint\n"
        "  is kept with the device); a trusted certificate that changes is refused.\n"
        "\n"
        "Exit status:\n"
        "  0  success\n"
        "  1  a device command, the screenshot run or the report failed (the reason is on\n"
        "     stderr)\n"
        "  2  the command line is wrong, the report's device or event types are unknown, or\n"
        "     --add-device names a device that is already registered (ignoring case)\n"
        "  3  --report: the device cannot be reached\n"
        "  4  --report: the device refused the user name or password, or no password is\n"
        "     known and standard input is not a terminal to ask on\n"
        "  5  --report --all-devices: the file was written, but at least one device did not\n"
        "     answer (its row says why)\n");
    return text;
}

QString clientVersionText()
{
    // The version macro is appended to the literal at compile time and must itself be a string
    // literal.
    return QStringLiteral("eventdash-client " EVENTDASH_VERSION);
}

} // namespace EventDashClient

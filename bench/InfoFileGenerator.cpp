/*
 * Generates synthetic configuration and personal files in an INI-like form: bracketed sections,
 * KEY=value lines, and values made of fields each ended by '|'. Lines are joined with CR LF and
 * converted with text::toCp1252. Every varying value comes from pick, which draws from the one
 * QRandomGenerator seeded in the constructor. The files therefore follow from the seed, the Shape
 * and the order of pick calls, and adding or moving a call changes every later value. writeFolder
 * names the computers, builds two configurations for each and writes them through write.
 */
#include "InfoFileGenerator.h"

#include "FileNames.h"
#include "FileReplace.h"
#include "Text.h"

#include <QDir>
#include <QStringList>

namespace {
// Sixteen names, used as kPrograms[i % 16] in the uninstall list. Names repeat every 16 programs
// with the major version raised by one. They are read with fromLatin1.
const char* const kPrograms[] = {"Adobe Acrobat Reader",
                                 "WinZip",
                                 "Microsoft Office 2000 Premium",
                                 "Norton AntiVirus",
                                 "RealPlayer",
                                 "Netscape Communicator",
                                 "Visual Basic 6.0 Runtime",
                                 "QuickTime",
                                 "DirectX Drivers",
                                 "WinAmp",
                                 "Lotus Notes",
                                 "SAP GUI",
                                 "Caf\xe9 Manager",
                                 "Crystal Viewer",
                                 "TCP Monitor",
                                 "Paint Shop Pro"};
// Ten categories, used as kCategories[i % 10] from the fourth device on. "Modem" and "NT EventLog"
// are matched by text later to receive an extra field.
const char* const kCategories[] = {"Keyboard",
                                   "Mouse",
                                   "Ports (COM & LPT)",
                                   "Disk drives",
                                   "CDROM",
                                   "Monitors",
                                   "Sound, video and game controllers",
                                   "Modem",
                                   "NT EventLog",
                                   "Hard disk controllers"};
// Eight entries, indexed by pick(8), which returns 0 to 7.
const char* const kUsers[] = {"jsmith", "mmueller", "adupont", "kjansen", "lrossi", "tnovak", "pgarcia", "hberg"};
// Five entries, indexed by pick(5).
const char* const kCpus[] = {"Pentium III", "Pentium II", "Celeron", "AMD K6-2", "Athlon"};
} // namespace

// The same seed yields the same sequence of picks.
InfoFileGenerator::InfoFileGenerator(quint32 seed, Shape shape) : m_random(seed), m_shape(shape) {}

QByteArray InfoFileGenerator::configurationFile(const QString& computer, int revision)
{
    QStringList lines;
    auto section = [&](const char* name) { lines << QStringLiteral("[%1]").arg(QString::fromLatin1(name)); };
    auto key = [&](const QString& name, const QString& value) { lines << name + u'=' + value; };
    // Each field is followed by a '|', so {"a", "", "b"} gives "a||b|" and empty fields keep their
    // place.
    auto record = [](const QStringList& fields) { return fields.join(u'|') + u'|'; };

    // pick(4) returns 0 to 3, so this is 64, 128, 256 or 512.
    const int ramMb = 64 << pick(4);
    section("NET");
    // The month becomes 1 to 12 and the day 1 to 28, both padded to two digits. The hour is 8 to
    // 16 and the minute 0 to 59. The last field ends in six hex digits, zero-padded and made upper
    // case.
    key("INFO0",
        record({computer, QString::fromLatin1(kUsers[pick(8)]),
                QStringLiteral("2026%1%2").arg(1 + pick(12), 2, 10, QChar(u'0')).arg(1 + pick(28), 2, 10, QChar(u'0')),
                QStringLiteral("%1:%2:00").arg(8 + pick(9), 2, 10, QChar(u'0')).arg(pick(60), 2, 10, QChar(u'0')),
                QStringLiteral("00A0C9%1").arg(pick(0xFFFFFF), 6, 16, QChar(u'0')).toUpper()}));
    section("OS");
    // The last field reads "Service Pack 3" for revision 0 and "Service Pack 4" for revision 1.
    // The number from pick(99999) is appended without padding.
    key("INFO0",
        record({QStringLiteral("4.0"), QStringLiteral("1381"), QStringLiteral("Normal"), QStringLiteral("0"),
                QStringLiteral("0"), QStringLiteral("Windows NT Workstation"), QStringLiteral("Daylight Time"),
                QStringLiteral("Standard Time"), QStringLiteral("Microsoft Windows NT"),
                QStringLiteral("51222-OEM-00%1").arg(pick(99999)), QStringLiteral("ABCDE-FGHIJ-KLMNO"),
                QStringLiteral("Registered"), QString::fromLatin1(kUsers[pick(8)]), QStringLiteral("Brelkorn Demo Ltd"),
                QString(), QStringLiteral("Service Pack %1").arg(3 + revision)}));
    section("MSOFFICE");
    key("INFO0", record({QStringLiteral("9.0"), QStringLiteral("9.0"), QStringLiteral("9.0"), QString(),
                         QStringLiteral("9.0"), QStringLiteral("2000")}));
    section("INPUT");
    // One pick gives 2 or 3 and another gives 0 or 1.
    key("INFO0", record({QStringLiteral("101/102-Key"), QStringLiteral("1"), QStringLiteral("31"), QStringLiteral("12"),
                         QStringLiteral("PS/2 Mouse"), QStringLiteral("%1").arg(2 + pick(2)), QString::number(pick(2)),
                         QStringLiteral("500")}));
    section("PC");
    // The CPU name is kept because the system board device further down repeats it.
    const QString cpu = QString::fromLatin1(kCpus[pick(5)]);
    // Speeds run from 400 to 900 in steps of 100, and the two speed fields are drawn separately.
    // With ramMb 128, the memory fields read 131072 for revision 0 (262144 for revision 1), then
    // 65536, 262144 and 131072.
    key("INFO0", record({cpu,
                         QStringLiteral("1"),
                         QStringLiteral("1"),
                         QStringLiteral("GenuineIntel"),
                         QStringLiteral("x86 Family 6 Model 8"),
                         QStringLiteral("MMX"),
                         QString::number(400 + 100 * pick(6)),
                         cpu + QStringLiteral(" processor"),
                         QStringLiteral("%1 MHz").arg(400 + 100 * pick(6)),
                         QStringLiteral("1"),
                         QStringLiteral("1"),
                         QString::number(ramMb * 1024 * (1 + revision)),
                         QString::number(ramMb * 512),
                         QString::number(ramMb * 2048),
                         QString::number(ramMb * 1024),
                         QStringLiteral("2097024"),
                         QStringLiteral("2000000"),
                         QStringLiteral("1024x768"),
                         QStringLiteral("16 bit"),
                         QStringLiteral("1"),
                         QStringLiteral("1"),
                         QStringLiteral("1"),
                         QStringLiteral("0"),
                         QStringLiteral("0")}));

    // drives 4 gives 2 fixed, 1 CD and 1 network drive. drives 2 gives 1 fixed and 1 CD. drives 1
    // or less still gives one fixed drive and nothing else.
    const int fixed = std::max(1, m_shape.drives - 2);
    const int cdroms = m_shape.drives > 1 ? 1 : 0;
    const int network = m_shape.drives > 2 ? 1 : 0;
    section("DRIVES");
    key("INFO0", record({QStringLiteral("1"), QString::number(fixed), QString::number(cdroms), QStringLiteral("0"),
                         QString::number(network), QStringLiteral("ACDEF")}));
    // kTypical gives 100 programs in revision 0 and 101 in revision 1. The count written under
    // UNINSTALL always equals the number of INFO keys that follow.
    const int programs = m_shape.programs + revision;
    section("UNINSTALL");
    key("INFO0", record({QString::number(programs)}));
    section("UNINSTALLDATA");
    for (int i = 0; i < programs; ++i) {
        // For i = 17 this is the second name with major version 2 and a random minor digit from 0
        // to 9.
        const QString name =
            QStringLiteral("%1 %2.%3").arg(QString::fromLatin1(kPrograms[i % 16])).arg(i / 16 + 1).arg(pick(10));
        key(QStringLiteral("INFO%1").arg(i),
            record({name, QStringLiteral("C:\\Program Files\\App%1\\uninst.exe /x").arg(i)}));
    }
    section("ODBC");
    key("INFO0", record({QStringLiteral("2")}));
    section("ODBCDATA");
    key("INFO0", record({QStringLiteral("Microsoft Access Driver (*.mdb)"),
                         QStringLiteral("C:\\WINNT\\System32\\odbcjt32.dll"), QStringLiteral("4.00.4403.02")}));
    key("INFO1", record({QStringLiteral("SQL Server"), QStringLiteral("C:\\WINNT\\System32\\sqlsrv32.dll"),
                         QStringLiteral("3.70.06.23")}));
    section("PRINTER");
    key("INFO0", record({QStringLiteral("2")}));
    section("PRINTERDATA");
    key("INFO0", record({QStringLiteral("L"), QStringLiteral("HP LaserJet 4"), QStringLiteral("HP LaserJet 4"),
                         QStringLiteral("LPT1:")}));
    key("INFO1", record({QStringLiteral("R"), QStringLiteral("\\\\PRINTSRV\\Floor2"), QStringLiteral("HP LaserJet 5Si"),
                         QStringLiteral("\\\\PRINTSRV\\Floor2")}));
    section("DRIVESDATA");
    int drive = 0;
    // Keys are numbered by a running count across all three drive loops. Free space is the size
    // divided by 2 to 6.
    auto driveEntry = [&](const QString& root, const QString& description, const QString& fs, qint64 size) {
        key(QStringLiteral("INFO%1").arg(drive++),
            record({root, description, fs, QString::number(size), QString::number(size / (2 + pick(5))),
                    QStringLiteral("DISK%1").arg(drive), QStringLiteral("%1").arg(pick(0x7FFFFFFF), 8, 16, QChar(u'0')),
                    QString(), QString()}));
    };
    // Fixed drives are lettered from C and the CD follows them; network drives start at F. With
    // kTypical this gives C, D, E and F.
    for (int i = 0; i < fixed; ++i)
        driveEntry(QStringLiteral("%1:\\").arg(QChar(u'C' + i)), QStringLiteral("Fixed drive"), QStringLiteral("NTFS"),
                   qint64(2 + pick(50)) * 1073741824LL);
    for (int i = 0; i < cdroms; ++i)
        driveEntry(QStringLiteral("%1:\\").arg(QChar(u'C' + fixed + i)), QStringLiteral("CD-ROM drive"),
                   QStringLiteral("CDFS"), 650LL * 1048576);
    for (int i = 0; i < network; ++i)
        driveEntry(QStringLiteral("%1:\\").arg(QChar(u'F' + i)), QStringLiteral("Network drive"),
                   QStringLiteral("NTFS"), 53687091200LL);

    section("DEVICE");
    key("INFO0", record({QString::number(m_shape.devices)}));
    section("DEVICEDATA");
    // With devices at 3 or fewer, only the fixed kinds below appear. With 0, DEVICEDATA has no
    // keys.
    for (int i = 0; i < m_shape.devices; ++i) {
        QString entry;
        // Day and month are unpadded; the last part takes one of three values.
        const QString date = QStringLiteral("%1/%2/19%3").arg(1 + pick(12)).arg(1 + pick(28)).arg(97 + pick(3));
        if (i == 0) {
            entry = QStringLiteral("Cat=Display adapters|Prob=00 00 00 00 |DevName=Matrox Millennium G200|DvrDate=%1|"
                                   "IO=03C0-03DF|IRQ=11|DMA=|MEM=E0000000-E0FFFFFF|VidMem=%2;DACType=Internal;")
                        .arg(date)
                        .arg(4 << pick(3));
        } else if (i == 1) {
            // The same %2 fills the third number of both the address and the gateway. The host
            // part is 2 to 251, so it never equals the gateway's 1.
            entry = QStringLiteral(
                        "Cat=Network adapters|Prob=00 00 00 00 |DevName=3Com EtherLink XL|DvrDate=%1|IO=EC00-EC7F|"
                        "IRQ=10|DMA=|MEM=|PCount=1;PR0=TCP/IP;IP0=10.0.%2.%3;Mk0=255.255.255.0;Gw0=10.0.%2.1;"
                        "WS10=10.0.0.2;WS20=;Client00=Client for Microsoft Networks;Client01=;PR1=NetBEUI;")
                        .arg(date)
                        .arg(pick(8))
                        .arg(2 + pick(250));
        } else if (i == 2) {
            // Repeats the PC section's CPU name, so the board and the PC agree.
            entry =
                QStringLiteral("Cat=System devices|Prob=00 00 00 00 |DevName=System board|DvrDate=|IO=|IRQ=|DMA=|MEM=|"
                               "BName=Award Modular BIOS v4.51PG;BDate=%1;BVer=4.51PG;BUSType=PCI;CPU=%2;"
                               "MachType=AT;Model=ASUS P2B;")
                    .arg(date, cpu);
        } else {
            const QString category = QString::fromLatin1(kCategories[i % 10]);
            // The two-argument arg fills %1 and %2. The chained calls then fill %3 with i, %4 with
            // the date, %5 with the IO range and %6 with an IRQ of 0 to 15. About one draw in
            // twenty gives a nonzero Prob. For i = 3 the range is "0330-033F".
            entry = QStringLiteral("Cat=%1|Prob=%2|DevName=%1 device %3|DvrDate=%4|IO=%5|IRQ=%6|DMA=|MEM=|")
                        .arg(category, pick(20) == 0 ? QStringLiteral("00 00 00 0A ") : QStringLiteral("00 00 00 00 "))
                        .arg(i)
                        .arg(date)
                        .arg(QStringLiteral("%1-%2")
                                 .arg(0x300 + i * 16, 4, 16, QChar(u'0'))
                                 .arg(0x30F + i * 16, 4, 16, QChar(u'0')))
                        .arg(pick(16));
            // The extra field is appended after the entry's final '|'.
            if (category == u"Modem")
                entry += QStringLiteral("AttTo=COM2|");
            else if (category == u"NT EventLog")
                entry += QStringLiteral("Description=The service control manager reported that a service terminated "
                                        "unexpectedly on this computer.|");
        }
        // Device entries are written as built, without going through record.
        key(QStringLiteral("INFO%1").arg(i), entry);
    }
    // A CR LF follows the last line as well.
    return text::toCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QByteArray InfoFileGenerator::personalFile(const QString& computer)
{
    // Eleven values written as TXTINPUT0 to TXTINPUT10 under [DETAIL]. computer.right(4) turns
    // "PC00042" into "0042". The phone suffixes run from 10 to 99.
    const QStringList values = {QStringLiteral("Jos\u00e9"),
                                QStringLiteral("Garc\u00eda"),
                                computer.right(4),
                                QString::number(1000 + pick(9000)),
                                QStringLiteral("+32 2 555 01 %1").arg(pick(90) + 10),
                                QStringLiteral("Rue de la Loi %1, Bruxelles").arg(pick(200)),
                                QStringLiteral("North"),
                                QString::number(pick(6)),
                                QStringLiteral("N-%1").arg(pick(300)),
                                QStringLiteral("+32 2 555 02 %1").arg(pick(90) + 10),
                                QStringLiteral("A%1").arg(pick(99999))};
    QStringList lines{QStringLiteral("[DETAIL]")};
    for (int i = 0; i < values.size(); ++i)
        lines << QStringLiteral("TXTINPUT%1=%2").arg(i).arg(values[i]);
    return text::toCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

bool InfoFileGenerator::write(const QString& dir, const QString& name, const QByteArray& content)
{
    // The result is whatever files::writeAtomically returns for the joined path.
    return files::writeAtomically(files::joinPath(dir, name), content);
}

bool InfoFileGenerator::writeFolder(const QString& dir, int count)
{
    // mkpath also creates missing parents, and it succeeds when the folder already exists.
    if (!QDir().mkpath(dir))
        return false;
    for (int i = 1; i <= count; ++i) {
        // i = 42 gives "PC00042". Counts above 99999 produce six digits, because the width is only
        // a minimum.
        const QString computer = QStringLiteral("PC%1").arg(i, 5, 10, QChar(u'0'));
        // Revision 0 goes to .org and revision 1 to .inf. Both draw from the continuing generator,
        // so their random fields differ as well. The first failing write stops the loop, and files
        // already written stay.
        if (!write(dir, computer + QStringLiteral(".org"), configurationFile(computer, 0)) ||
            !write(dir, computer + QStringLiteral(".inf"), configurationFile(computer, 1)))
            return false;
    }
    return true;
}

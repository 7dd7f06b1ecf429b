/*
 * Builds information-file bytes line by line. Each chained call appends one text line, and bytes()
 * joins the lines with CR LF, ends the last line with CR LF too, and converts the whole to
 * Windows-1252. The two factories return filled builders that a test may extend before taking the
 * bytes.
 */
#include "InfoFileBuilder.h"

#include "Text.h"

InfoFileBuilder& InfoFileBuilder::section(const QString& name)
{
    // A section header is the name in square brackets, as in "[NET]".
    m_lines << u'[' + name + u']';
    return *this;
}

InfoFileBuilder& InfoFileBuilder::key(const QString& name, const QString& value)
{
    // Name and value are joined by "=" and written as given, with nothing escaped.
    m_lines << name + u'=' + value;
    return *this;
}

InfoFileBuilder& InfoFileBuilder::record(const QString& name, const QStringList& fields)
{
    // Every field, the last one included, is followed by "|". So {"a", "b"} gives "a|b|", {"2"}
    // gives "2|" and an empty list gives "|".
    return key(name, fields.join(u'|') + u'|');
}

InfoFileBuilder& InfoFileBuilder::line(const QString& raw)
{
    // Written unchanged, so a test can add lines the other calls would never form.
    m_lines << raw;
    return *this;
}

QByteArray InfoFileBuilder::bytes() const
{
    // A builder with no lines gives no bytes at all, rather than a lone CR LF.
    if (m_lines.isEmpty())
        return {};
    // For example, section("A").key("k", "v") gives "[A]\r\nk=v\r\n" before conversion.
    return text::toCp1252(m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

InfoFileBuilder InfoFileBuilder::completeComputer(const QString& computer)
{
    InfoFileBuilder b;
    // The computer's name is the first field of the NET record.
    b.section("NET").record("INFO0", {computer, "jsmith", "20261201", "08:15:00", "00A0C9123456"});
    // One field holds an accented letter, so reading the file exercises the code-page conversion.
    b.section("OS").record("INFO0", {"4.0", "1381", "Normal", "0", "-1", "Windows NT Workstation", "Daylight",
                                     "Standard", "Microsoft Windows NT", "51222-OEM", "KEY-123", "Registered",
                                     "J. Smith", QStringLiteral("D\u00e9mo Ltd"), "", "Service Pack 6"});
    b.section("MSOFFICE").record("INFO0", {"9.0", "9.0", "", "9.0", "9.0", "2000"});
    b.section("INPUT").record("INFO0", {"101/102-Key", "1", "31", "12", "PS/2 Mouse", "3", "1", "500"});
    // This record has 24 fields.
    b.section("PC").record("INFO0", {"Pentium III",
                                     "1",
                                     "1",
                                     "GenuineIntel",
                                     "x86 Family 6",
                                     "MMX",
                                     "500",
                                     "Pentium III processor",
                                     "500 MHz",
                                     "1",
                                     "0",
                                     "261616",
                                     "100000",
                                     "524288",
                                     "400000",
                                     "2097024",
                                     "2000000",
                                     "1024x768",
                                     "16 bit",
                                     "1",
                                     "1",
                                     "1",
                                     "0",
                                     "0"});
    b.section("DRIVES").record("INFO0", {"1", "2", "1", "0", "1", "ACDEF"});
    // Each count record (UNINSTALL 2, ODBC 1, PRINTER 1, DEVICE 4) matches the number of INFOn
    // records in its data section.
    b.section("UNINSTALL").record("INFO0", {"2"});
    b.section("UNINSTALLDATA")
        .record("INFO0", {"WinZip", "C:\\Program Files\\WinZip\\uninst.exe"})
        .record("INFO1", {QStringLiteral("Caf\u00e9 Manager"), "C:\\cafe\\remove.exe"});
    b.section("ODBC").record("INFO0", {"1"});
    b.section("ODBCDATA").record("INFO0", {"SQL Server", "C:\\WINNT\\System32\\sqlsrv32.dll", "3.70"});
    b.section("PRINTER").record("INFO0", {"1"});
    b.section("PRINTERDATA").record("INFO0", {"L", "HP LaserJet 4", "HP LaserJet 4", "LPT1:"});
    // The first drive's size, 4294967296, is one more than the largest 32-bit unsigned value, and
    // the fourth is larger still. Only the network drive fills the last two fields.
    b.section("DRIVESDATA")
        .record("INFO0", {"C:\\", "Fixed drive", "NTFS", "4294967296", "1073741824", "SYSTEM", "1234ABCD", "", ""})
        .record("INFO1", {"D:\\", "Fixed drive", "FAT32", "2147483648", "1000", "DATA", "5678", "", ""})
        .record("INFO2", {"E:\\", "CD-ROM drive", "CDFS", "681574400", "0", "CD", "", "", ""})
        .record("INFO3",
                {"F:\\", "Network drive", "NTFS", "53687091200", "1", "SHARE", "", "\\\\SRV\\share", "jsmith"});
    b.section("DEVICE").record("INFO0", {"4"});
    // Device entries use key rather than record because each value already holds "Name=value|"
    // pairs and ends in a ";"-separated tail. The last entry has a driver date that is not a date
    // and an 80-character description.
    b.section("DEVICEDATA")
        .key("INFO0", "Cat=Display adapters|Prob=00 00 00 00 |DevName=Matrox G200|DvrDate=6/15/1999|IO=03C0-03DF|"
                      "IRQ=11|DMA=|MEM=E0000000|VidMem=8 MB;DACType=Internal;")
        .key("INFO1",
             "Cat=SYSTEM DEVICES|Prob=00 00 00 00 |DevName=System board|DvrDate=|IO=|IRQ=|DMA=|MEM=|"
             "BName=Award BIOS;BDate=1998-07-31;BVer=4.51PG;BUSType=PCI;CPU=Pentium III;MachType=AT;Model=P2B;")
        .key("INFO2", "Cat=Network adapters|Prob=00 00 00 00 |DevName=3Com EtherLink|DvrDate=19990101|IO=EC00|IRQ=10|"
                      "DMA=|MEM=|PCount=1;PR0=TCP/IP;IP0=10.0.0.5;Mk0=255.255.255.0;Gw0=10.0.0.1;WS10=10.0.0.2;"
                      "WS20=;Client00=Client for Microsoft Networks;Client01=;PR1=NetBEUI;")
        .key("INFO3", "Cat=NT EventLog|Prob=00 00 00 00 |DevName=Service Control Manager|DvrDate=not a date|IO=|IRQ=|"
                      "DMA=|MEM=|Description=" +
                          QString(80, u'x') + "|");
    return b;
}

// Values are numbered from zero: {"a", "b"} gives TXTINPUT0=a and TXTINPUT1=b. An empty list gives
// the DETAIL header alone.
InfoFileBuilder InfoFileBuilder::personal(const QStringList& values)
{
    InfoFileBuilder b;
    b.section("DETAIL");
    for (int i = 0; i < values.size(); ++i)
        b.key(QStringLiteral("TXTINPUT%1").arg(i), values[i]);
    return b;
}

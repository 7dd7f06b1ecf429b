-- The inventory database. Column order is part of the information-file format: the import fills
-- columns by position. The views and reports name the columns they read.
-- Text compares without regard to case, as the collectors' names do.

CREATE TABLE Version (
    VersionNumber  VARCHAR(255) COLLATE NOCASE,
    Compatibility  VARCHAR(255) COLLATE NOCASE,
    LastImportDate VARCHAR(8) COLLATE NOCASE
);
INSERT INTO Version VALUES ('1.20', '1.20;', NULL);

CREATE TABLE Net (
    COMPUTERNAME      VARCHAR(20) COLLATE NOCASE NOT NULL,
    "Logon User Name" VARCHAR(20) COLLATE NOCASE,
    "Logon Date"      VARCHAR(8) COLLATE NOCASE,
    "Logon Time"      VARCHAR(8) COLLATE NOCASE,
    "MAC Address"     VARCHAR(15) COLLATE NOCASE,
    ORGFileDate       VARCHAR(8) COLLATE NOCASE,
    ORGFileTime       VARCHAR(8) COLLATE NOCASE,
    INFFileDate       VARCHAR(8) COLLATE NOCASE,
    INFFileTime       VARCHAR(8) COLLATE NOCASE,
    PNFFileDate       VARCHAR(8) COLLATE NOCASE,
    PNFFileTime       VARCHAR(8) COLLATE NOCASE
);
CREATE UNIQUE INDEX Net_COMPUTERNAME ON Net (COMPUTERNAME);

CREATE TABLE Personal (
    COMPUTERNAME   VARCHAR(50) COLLATE NOCASE,
    Name           VARCHAR(50) COLLATE NOCASE,
    Surname        VARCHAR(50) COLLATE NOCASE,
    ID             VARCHAR(50) COLLATE NOCASE,
    EmployeeNumber VARCHAR(50) COLLATE NOCASE,
    PhoneH         VARCHAR(50) COLLATE NOCASE,
    HomeAddress    VARCHAR(255) COLLATE NOCASE,
    Building       VARCHAR(50) COLLATE NOCASE,
    Floor          VARCHAR(50) COLLATE NOCASE,
    Office         VARCHAR(50) COLLATE NOCASE,
    PhoneW         VARCHAR(50) COLLATE NOCASE,
    AssetNumber    VARCHAR(50) COLLATE NOCASE
);
CREATE INDEX Personal_COMPUTERNAME ON Personal (COMPUTERNAME);

CREATE TABLE PC (
    COMPUTERNAME             VARCHAR(50) COLLATE NOCASE,
    ConfID                   SMALLINT,
    "CPU API Name"           VARCHAR(50) COLLATE NOCASE,
    "CPU API Number"         NUMBER,
    "CPU API Active"         NUMBER,
    "CPU REG Vendor"         VARCHAR(50) COLLATE NOCASE,
    "CPU REG Identifier"     VARCHAR(50) COLLATE NOCASE,
    "CPU REG MMX Identifier" VARCHAR(50) COLLATE NOCASE,
    "CPU REG MHZ"            VARCHAR(50) COLLATE NOCASE,
    "CPU DLL Description"    VARCHAR(100) COLLATE NOCASE,
    "CPU DLL Speed"          VARCHAR(50) COLLATE NOCASE,
    "CPU DLL FPU"            BOOLEAN,
    "CPU DLL MMX"            BOOLEAN,
    RAM                      NUMBER,
    "RAM Free"               NUMBER,
    PAGE                     NUMBER,
    "PAGE Free"              NUMBER,
    VIRTUAL                  NUMBER,
    "VIRTUAL Free"           NUMBER,
    "Screen Res"             VARCHAR(50) COLLATE NOCASE,
    "Screen Mode"            VARCHAR(50) COLLATE NOCASE,
    "Screen Count"           NUMBER,
    WAV                      NUMBER,
    MIDI                     NUMBER,
    JOY                      NUMBER,
    "JOY Connected"          NUMBER
);
CREATE UNIQUE INDEX PC_Computer ON PC (COMPUTERNAME, ConfID);

CREATE TABLE OS (
    COMPUTERNAME           VARCHAR(50) COLLATE NOCASE,
    ConfID                 SMALLINT,
    "OS Version"           VARCHAR(10) COLLATE NOCASE,
    "OS Build"             VARCHAR(50) COLLATE NOCASE,
    "OS Booted"            VARCHAR(50) COLLATE NOCASE,
    "OS Debug"             BOOLEAN,
    "OS Slow PC"           BOOLEAN,
    "OS Name API"          VARCHAR(50) COLLATE NOCASE,
    "OS Time DaylightName" VARCHAR(50) COLLATE NOCASE,
    "OS Time StandardName" VARCHAR(50) COLLATE NOCASE,
    "OS Name Reg"          VARCHAR(50) COLLATE NOCASE,
    "OS ID"                VARCHAR(50) COLLATE NOCASE,
    "OS Key"               VARCHAR(50) COLLATE NOCASE,
    "OS Registered"        VARCHAR(50) COLLATE NOCASE,
    "OS Owner"             VARCHAR(50) COLLATE NOCASE,
    "OS Organization"      VARCHAR(50) COLLATE NOCASE,
    "OS Plus Version"      VARCHAR(50) COLLATE NOCASE,
    "OS Service Pack"      VARCHAR(50) COLLATE NOCASE
);
CREATE UNIQUE INDEX OS_Computer ON OS (COMPUTERNAME, ConfID);

CREATE TABLE MSOffice (
    COMPUTERNAME     VARCHAR(50) COLLATE NOCASE,
    ConfID           SMALLINT,
    "MS Access"      VARCHAR(50) COLLATE NOCASE,
    "MS Excel"       VARCHAR(50) COLLATE NOCASE,
    "MS Outlook"     VARCHAR(50) COLLATE NOCASE,
    "MS Power Point" VARCHAR(50) COLLATE NOCASE,
    "MS Word"        VARCHAR(50) COLLATE NOCASE,
    "MS Version"     VARCHAR(50) COLLATE NOCASE
);
CREATE UNIQUE INDEX MSOffice_Computer ON MSOffice (COMPUTERNAME, ConfID);

CREATE TABLE Input (
    COMPUTERNAME               VARCHAR(50) COLLATE NOCASE,
    ConfID                     SMALLINT,
    "Keyboard Name"            VARCHAR(50) COLLATE NOCASE,
    "Keyboard Delay"           NUMBER,
    "Keyboard Speed"           NUMBER,
    "Function Keys"            NUMBER,
    "Mouse Name"               VARCHAR(50) COLLATE NOCASE,
    "Mouse Buttons"            NUMBER,
    "Mouse Wheel"              BOOLEAN,
    "Mouse Double-Click Speed" NUMBER
);
CREATE UNIQUE INDEX Input_Computer ON Input (COMPUTERNAME, ConfID);

CREATE TABLE Drives (
    COMPUTERNAME VARCHAR(50) COLLATE NOCASE,
    ConfID       SMALLINT,
    Removable    NUMBER,
    Fixed        NUMBER,
    CDRom        NUMBER,
    RAMDrive     NUMBER,
    Network      NUMBER,
    DriveLetters VARCHAR(255) COLLATE NOCASE
);
CREATE UNIQUE INDEX Drives_Computer ON Drives (COMPUTERNAME, ConfID);

CREATE TABLE DrivesData (
    COMPUTERNAME          VARCHAR(50) COLLATE NOCASE,
    ConfID                SMALLINT,
    "Drive Root"          VARCHAR(50) COLLATE NOCASE,
    "Drive Description"   VARCHAR(50) COLLATE NOCASE,
    "Drive FileSystem"    VARCHAR(50) COLLATE NOCASE,
    "Drive Size"          NUMBER,
    "Drive Free"          NUMBER,
    "Drive Label"         VARCHAR(50) COLLATE NOCASE,
    "Drive Serial Number" VARCHAR(50) COLLATE NOCASE,
    "Drive Mapping"       VARCHAR(50) COLLATE NOCASE,
    "Drive User Logon"    VARCHAR(50) COLLATE NOCASE
);
CREATE INDEX DrivesData_Computer ON DrivesData (COMPUTERNAME, ConfID);

CREATE TABLE UninstallData (
    COMPUTERNAME       VARCHAR(50) COLLATE NOCASE,
    ConfID             SMALLINT,
    "Program Name"     VARCHAR(255) COLLATE NOCASE,
    "Uninstall String" VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX UninstallData_Computer ON UninstallData (COMPUTERNAME, ConfID);

CREATE TABLE ODBCData (
    COMPUTERNAME     VARCHAR(50) COLLATE NOCASE,
    ConfID           SMALLINT,
    "Driver Name"    VARCHAR(50) COLLATE NOCASE,
    "Driver Path"    VARCHAR(255) COLLATE NOCASE,
    "Driver Version" VARCHAR(50) COLLATE NOCASE
);
CREATE INDEX ODBCData_Computer ON ODBCData (COMPUTERNAME, ConfID);

CREATE TABLE PrinterData (
    COMPUTERNAME     VARCHAR(50) COLLATE NOCASE,
    ConfID           SMALLINT,
    LocalOrRemote    VARCHAR(1) COLLATE NOCASE,
    "Printer Name"   VARCHAR(50) COLLATE NOCASE,
    "Printer Driver" VARCHAR(50) COLLATE NOCASE,
    "Printer Port"   VARCHAR(50) COLLATE NOCASE
);
CREATE INDEX PrinterData_Computer ON PrinterData (COMPUTERNAME, ConfID);

CREATE TABLE DeviceData (
    "Device Auto ID"     VARCHAR(36) COLLATE NOCASE PRIMARY KEY,
    COMPUTERNAME         VARCHAR(50) COLLATE NOCASE,
    ConfID               SMALLINT,
    "Device Catagory"    VARCHAR(255) COLLATE NOCASE,
    "Device Problem"     VARCHAR(50) COLLATE NOCASE,
    "Device Name"        VARCHAR(50) COLLATE NOCASE,
    "Device Driver Date" VARCHAR(255) COLLATE NOCASE,
    "Device IO"          VARCHAR(255) COLLATE NOCASE,
    "Device IRQ"         VARCHAR(255) COLLATE NOCASE,
    "Device DMA"         VARCHAR(255) COLLATE NOCASE,
    "Device Memory"      VARCHAR(255) COLLATE NOCASE,
    "Device Extra Info"  VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX DeviceData_Computer ON DeviceData (COMPUTERNAME, ConfID);

CREATE TABLE DeviceDisplay (
    "Device Auto ID" VARCHAR(36) COLLATE NOCASE,
    "Video Memory"   VARCHAR(255) COLLATE NOCASE,
    "DAC Type"       VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX DeviceDisplay_Device ON DeviceDisplay ("Device Auto ID");

CREATE TABLE DeviceMotherBoard (
    "Device Auto ID" VARCHAR(36) COLLATE NOCASE,
    "BIOS Name"      VARCHAR(255) COLLATE NOCASE,
    "BIOS Date"      VARCHAR(255) COLLATE NOCASE,
    "BIOS Version"   VARCHAR(255) COLLATE NOCASE,
    "BUS Type"       VARCHAR(255) COLLATE NOCASE,
    CPU              VARCHAR(255) COLLATE NOCASE,
    "Machine Type"   VARCHAR(255) COLLATE NOCASE,
    Model            VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX DeviceMotherBoard_Device ON DeviceMotherBoard ("Device Auto ID");

CREATE TABLE DeviceNetwork (
    "Device Auto ID"    VARCHAR(36) COLLATE NOCASE,
    "Protocol Index"    NUMBER,
    "Protocol Name"     VARCHAR(50) COLLATE NOCASE,
    "Protocol IP"       VARCHAR(20) COLLATE NOCASE,
    "Protocol Mask"     VARCHAR(20) COLLATE NOCASE,
    "Protocol Gateway"  VARCHAR(20) COLLATE NOCASE,
    "Protocol Wins1"    VARCHAR(20) COLLATE NOCASE,
    "Protocol Wins2"    VARCHAR(20) COLLATE NOCASE,
    "Protocol Client1"  VARCHAR(50) COLLATE NOCASE,
    "Protocol Client2"  VARCHAR(50) COLLATE NOCASE
);
CREATE INDEX DeviceNetwork_Device ON DeviceNetwork ("Device Auto ID");

-- Deleting a computer's Net row removes all its rows; deleting a device removes its details.
-- Triggers live in the file, so every connection and tool gets the same behaviour.
CREATE TRIGGER Net_delete AFTER DELETE ON Net BEGIN
    DELETE FROM Personal      WHERE COMPUTERNAME = OLD.COMPUTERNAME;
    DELETE FROM PC            WHERE COMPUTERNAME = OLD.COMPUTERNAME;
    DELETE FROM OS            WHERE COMPUTERNAME = OLD.COMPUTERNAME;
    DELETE FROM MSOffice      WHERE COMPUTERNAME = OLD.COMPUTERNAME;
    DELETE FROM Input         WHERE COMPUTERNAME = OLD.COMPUTERNAME;
    DELETE FROM Drives        WHERE COMPUTERNAME = OLD.COMPUTERNAME;
    DELETE FROM DrivesData    WHERE COMPUTERNAME = OLD.COMPUTERNAME;
    DELETE FROM UninstallData WHERE COMPUTERNAME = OLD.COMPUTERNAME;
    DELETE FROM ODBCData      WHERE COMPUTERNAME = OLD.COMPUTERNAME;
    DELETE FROM PrinterData   WHERE COMPUTERNAME = OLD.COMPUTERNAME;
    DELETE FROM DeviceData    WHERE COMPUTERNAME = OLD.COMPUTERNAME;
END;

CREATE TRIGGER DeviceData_delete AFTER DELETE ON DeviceData BEGIN
    DELETE FROM DeviceDisplay     WHERE "Device Auto ID" = OLD."Device Auto ID";
    DELETE FROM DeviceMotherBoard WHERE "Device Auto ID" = OLD."Device Auto ID";
    DELETE FROM DeviceNetwork     WHERE "Device Auto ID" = OLD."Device Auto ID";
END;

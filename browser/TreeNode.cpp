/*
 * Holds the fixed list of tree categories and a lookup by code. Subcategories such as "DEVDISP"
 * name their parent's code and follow the parent in the list.
 */
#include "TreeNode.h"

const std::vector<Category>& categories()
{
    static const std::vector<Category> table{
        {"CPU", "CPU/RAM etc.", "PC_CPU", nullptr},
        {"DEV", "Devices", "PC_DEVICE", nullptr},
        {"DEVDISP", "Display", "PC_DEVICE", "DEV"},
        {"DEVMB", "Motherboard", "PC_DEVICE", "DEV"},
        {"DEVNET", "Network", "PC_DEVICE", "DEV"},
        {"DRV", "Drives", "PC_DRIVE", nullptr},
        {"DRVDETAIL", "Detail", "PC_DRIVE", "DRV"},
        {"IO", "I/O Devices", "PC_IO", nullptr},
        {"MSO", "MS Office Products", "PC_OFFICE", nullptr},
        {"ODB", "ODBC Drivers", "PC_ODBC", nullptr},
        {"OS", "Operating System", "PC_OS", nullptr},
        {"PRN", "Printers", "PC_PRINTER", nullptr},
        {"UNI", "Installed Software", "PC_UNINSTALL", nullptr},
    };
    return table;
}

// Matches the code exactly, with letter case. A code outside the table, such as "MAIN", gives
// nullptr.
const Category* findCategory(const QString& code)
{
    for (const Category& category : categories())
        if (code == QLatin1String(category.code))
            return &category;
    return nullptr;
}

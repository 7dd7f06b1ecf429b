# Run by `cmake --install` (and by CPack): installs the menu entry with its Exec key naming the
# launcher of the prefix being installed, which `--prefix` may set only now. A bare "vandadmin" would
# start whichever install comes first on PATH.
# Set by the install code before: VAND_MENU_ENTRY (the entry as it ships), VAND_MENU_STAGE (a folder of
# the build), VAND_BINDIR and VAND_DATADIR (relative to the prefix).
set(launcher "${CMAKE_INSTALL_PREFIX}/${VAND_BINDIR}/vandadmin")
# One quoted argument: backslash, double quote, backquote and dollar escaped with a backslash, then
# each backslash doubled again as every string value of the entry escapes it, and "%" doubled.
foreach(reserved "\\" "\"" "`" "$")
    string(REPLACE "${reserved}" "\\${reserved}" launcher "${launcher}")
endforeach()
string(REPLACE "\\" "\\\\" launcher "${launcher}")
string(REPLACE "%" "%%" launcher "${launcher}")
file(READ "${VAND_MENU_ENTRY}" entry)
string(REPLACE "Exec=vandadmin" "Exec=\"${launcher}\"" entry "${entry}")
file(WRITE "${VAND_MENU_STAGE}/vandadmin.desktop" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VAND_DATADIR}/applications" TYPE FILE
     FILES "${VAND_MENU_STAGE}/vandadmin.desktop")

#pragma once

#include "ViewSpecs.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class Statement;

// How the inventory's views and windows show one stored value: Null as "n/a", flags as "Yes"/"No",
// sizes in whole megabytes, dates through the mask "0000-00-00" (see Cell).

// The text of field `field` of the current row by `rule`. The result may point into the record or
// into `scratch`, and stays valid until either changes.
QByteArrayView cellText(Cell rule, const Statement& record, int field, QByteArray& scratch);
QString cellString(Cell rule, const Statement& record, int field);

// A yes/no column shows "" for Null and "Yes"/"No" whatever rule its position has: the declared type
// of the column decides first.
Cell ruleByTypeFirst(const Statement& record, int field, Cell rule);

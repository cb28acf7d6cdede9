// Hand names looked up in the paytable.
#include "game/table/paytable.h"

const char* statusName(Status status) {
    for (const PayRow& row : kPaytable) {
        if (row.status == status) return row.name;
    }
    return "";
}

// Writes diary entries, numbered from the first argument on, through the
// record source the windows use, and prints each number once Update has
// returned: from then on the entry must survive anything, kill -9 included.
#include "datacontrol.h"
#include "killentries.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: killdriver DATA.SQL FIRST-NUMBER\n");
        return 2;
    }
    try {
        DataControl data;
        data.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        data.setRecordSource(QStringLiteral("select * from yz"));
        data.Refresh();
        OpenResult &diary = data.Recordset();
        for (int number = std::atoi(argv[2]);; ++number) {
            diary.AddNew();
            diary.Fields(QStringLiteral("yz")).setValue(KillEntries::textOf(number));
            diary.Fields(QStringLiteral("date")).setValue(KillEntries::dayOf(number).startOfDay());
            diary.Update();
            std::printf("%d\n", number);
            std::fflush(stdout);
        }
    } catch (const StoreError &error) {
        std::fprintf(stderr, "%d %s\n", error.number(), qPrintable(error.description()));
        return 1;
    }
}

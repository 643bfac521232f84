/*
 * Builds a data folder for a forecast of race 1: record files of racers, race cards and entry
 * orders, a serial-number file, and a writable copy of the notes fixture. Each record file holds
 * one record per value, written in one go.
 */
#include "BenchCommon.h"

#include <RecordFile20.h>
#include <Tables.h>

#include <QFile>

namespace bench {

namespace {

// If the file cannot be opened, nothing is written and the caller is not told.
void writeSingles(const QString& path, const std::vector<float>& values)
{
    QByteArray all;
    for (float v : values)
        all += recordfile::singleRecord(v);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(all);
}

} // namespace

bool writeForecastFolder(const QString& dir)
{
    using namespace tables;
    // Every card slot starts at 0, and only race 1's six slots are filled. Record numbers start at
    // 1, hence the minus one.
    std::vector<float> touban(Races * Boats, 0), weight(Races * Boats, 0), fl(Races * Boats, 0);
    std::vector<float> racers(NouriyokuRows * NouriyokuFields, 0);
    for (int b = 1; b <= Boats; ++b) {
        const size_t card = size_t(cardRecord(1, b) - 1);
        touban[card] = RaceOneRacers[b - 1];
        // Weights run from 49 for boat 1 to 54 for boat 6, and only boat 3 has an FL of 1.
        weight[card] = float(48 + b);
        fl[card] = b == 3 ? 1.0f : 0.0f;
        racers[size_t(nouriyokuRecord(b, Touban) - 1)] = RaceOneRacers[b - 1];
        racers[size_t(nouriyokuRecord(b, TotalAbility) - 1)] = 30.0f + float(b);
    }
    writeSingles(dir + QStringLiteral("/Touban.Text"), touban);
    writeSingles(dir + QStringLiteral("/Taijiyuu.Text"), weight);
    writeSingles(dir + QStringLiteral("/FL.Text"), fl);
    writeSingles(dir + QStringLiteral("/Nouriyoku.Text"), racers);
    QFile sn(dir + QStringLiteral("/SN.Text"));
    if (sn.open(QIODevice::WriteOnly))
        sn.write(QByteArray("123456") + QByteArray(14, '\0'));
    sn.close();
    const QString mdb = dir + QStringLiteral("/TOKUCYO9707.MDB");
    // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is removed
    // first.
    QFile::remove(mdb);
    return QFile::copy(QStringLiteral(NOTES_FIXTURE), mdb)
           && QFile::setPermissions(mdb, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace bench

// Peak memory of Mirelda after a walk through every screen against the floor program, and of
// both beside an empty Qt window, as separate processes on the same machine.
#include "BenchCommon.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace bench {

namespace {

// The largest peak of a few runs, in kilobytes: what a process printed after its first word
// ("idle 41234", "walked 52345 notes"). A run that did not end by itself within two minutes,
// or printed no figure, spoils the figure: `failure` says why.
struct Peak {
    long kb = 0;
    QString note;    // the walk's third word: "notes" when the notes window showed the racers
    QString failure; // empty when every run finished and printed its figure
};

Peak peakOf(const QString& exe, const QString& dataDir, bool probeIdle, int runs, const QStringList& args = {})
{
    Peak out;
    for (int i = 0; i < runs && out.failure.isEmpty(); ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (probeIdle)
            env.insert(QStringLiteral("MIRELDA_PROBE_IDLE"), QStringLiteral("1"));
        env.insert(QStringLiteral("MIRELDA_DATA_DIR"), dataDir);
        p.setProcessEnvironment(env);
        p.start(exe, args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(5000);
            out.failure = QStringLiteral("%1 did not end within 120 s").arg(QFileInfo(exe).fileName());
            break;
        }
        const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
        const long kb = parts.size() >= 2 ? parts[1].toLong() : 0;
        if (kb <= 0) {
            out.failure = QStringLiteral("%1 printed no figure").arg(QFileInfo(exe).fileName());
            break;
        }
        out.kb = std::max(out.kb, kb);
        if (parts.size() >= 3)
            out.note = QString::fromLatin1(parts[2]);
    }
    return out;
}

} // namespace

void runMemory()
{
    const QString what = QStringLiteral("Mirelda peak memory after a full walk");
    const QString floorWhat = QStringLiteral("  floor: its three windows in plain Qt");
    QTemporaryDir dir;
    if (!writeForecastFolder(dir.path())) {
        leaveOut(what, QStringLiteral("the notes fixture %1 is missing").arg(NOTES_FIXTURE));
        leaveOut(floorWhat, QStringLiteral("measured only beside Mirelda's walk"));
        return;
    }
    const Peak empty = peakOf(QStringLiteral(EMPTY_EXE), dir.path(), true, 3);
    Peak walked = peakOf(QStringLiteral(WALK_EXE), dir.path(), false, 3);
    const Peak floor = peakOf(QStringLiteral(FLOOR_EXE), dir.path(), true, 3, {QStringLiteral("walk")});
    if (walked.failure.isEmpty() && walked.note != QLatin1String("notes"))
        walked.failure = QStringLiteral("the walk's notes window showed no racer");
    for (const Peak* p : std::initializer_list<const Peak*>{&empty, &walked, &floor}) {
        if (!p->failure.isEmpty()) {
            leaveOut(what, p->failure);
            leaveOut(floorWhat, p->failure);
            return;
        }
    }
    print(relative(what, double(walked.kb) / 1024.0, QStringLiteral("MB"), QStringLiteral("floor"),
                   double(floor.kb) / 1024.0, FloorLimit));
    print(referenceOnly(floorWhat, double(floor.kb) / 1024.0, QStringLiteral("MB"),
                        QStringLiteral("empty Qt window %1 MB, %2 x")
                            .arg(double(empty.kb) / 1024.0, 0, 'f', 1)
                            .arg(double(floor.kb) / double(empty.kb), 0, 'f', 2)));
}

} // namespace bench

// Runs the app's measurements and prints them as one JSON line, for a person or a script to compare with the targets.
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const QTemporaryDir scratch;
    const QString results = scratch.filePath("figures");

    QProcess runs;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELIO_BENCH_OUT", results);
    // The runs leave the desktop behind; a cold open is measured in a real window where there is a display.
    if (environment.contains("DISPLAY"))
        environment.insert("PELIO_BENCH_DISPLAY", environment.value("DISPLAY"));
    runs.setProcessEnvironment(environment);
    runs.setStandardOutputFile(QProcess::nullDevice());
    runs.start(QCoreApplication::applicationDirPath() + "/app-bench-runs", {"--gtest_brief=1"});
    runs.waitForFinished(-1);

    // A figure measured several times is given as the median of its samples.
    QMap<QString, QList<double>> samples;
    QFile file(results);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QList<QByteArray> words = file.readLine().trimmed().split(' ');
            if (words.size() == 2)
                samples[QString::fromUtf8(words[0])].append(words[1].toDouble());
        }
    }
    QJsonObject figures;
    for (auto [name, values] : samples.asKeyValueRange()) {
        std::ranges::sort(values);
        figures[name] = qRound(values[values.size() / 2] * 10) / 10.0;
    }
    if (runs.exitStatus() != QProcess::NormalExit || runs.exitCode() != 0)
        figures["error"] = "a measurement failed";
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    return figures.contains("error") ? 1 : 0;
}

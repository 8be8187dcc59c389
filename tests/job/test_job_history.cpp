// The job's undo history: bounded by its number of steps and by the memory they hold, the
// oldest going first and the newest always kept; undo and redo walk what is kept.

#include <QtTest>

#include "job/qt/JobHistory.h"

using namespace tessarine;

namespace {

// A step that holds a stated amount of memory and counts how often it was made.
class SizedCommand final : public job::JobCommand {
public:
    // `made` points at a counter the test owns; it must outlive the command, which writes through
    // the pointer.
    SizedCommand(std::size_t bytes, int* made) : bytes_(bytes), made_(made) {}
    // Adds one where Undo takes one away, so the counter tells how many steps are in effect at the
    // moment.
    void Redo(job::Job&) override { ++*made_; }
    void Undo(job::Job&) override { --*made_; }
    // The size doubles as the name, so a list of undo texts shows which steps were kept.
    [[nodiscard]] std::string Text() const override { return std::to_string(bytes_); }
    [[nodiscard]] std::size_t Bytes() const override { return bytes_; }

private:
    std::size_t bytes_;
    int* made_;
};

} // namespace

class JobHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void keepsTheNewestStepsWithinBothBounds_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<qulonglong>("bytes");
        QTest::addColumn<QList<qulonglong>>("pushed");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("by count") << 3 << qulonglong(1000) << QList<qulonglong>{1, 2, 3, 4, 5}
                                  << QStringList{"3", "4", "5"};
        // Two steps of 4 make 8; a third would make 12, past the 10, so the oldest goes at each
        // further push.
        QTest::newRow("by size") << 100 << qulonglong(10) << QList<qulonglong>{4, 4, 4, 4}
                                 << QStringList{"4", "4"};
        QTest::newRow("a step larger than the bound alone")
            << 100 << qulonglong(10) << QList<qulonglong>{3, 3, 50} << QStringList{"50"};
        QTest::newRow("within both") << 100 << qulonglong(100) << QList<qulonglong>{10, 20, 30}
                                     << QStringList{"10", "20", "30"};
    }

    void keepsTheNewestStepsWithinBothBounds() {
        QFETCH(int, steps);
        QFETCH(qulonglong, bytes);
        QFETCH(QList<qulonglong>, pushed);
        QFETCH(QStringList, kept);
        job::Job job;
        job::JobHistory history(job);
        history.setLimits(steps, bytes);
        int made = 0;
        for (const qulonglong size : pushed) {
            history.push(std::make_unique<SizedCommand>(size, &made));
        }
        // Pushing makes the step at once, and dropping an old one does not undo it: the five
        // pushes of "by count" are all still in effect.
        QCOMPARE(made, static_cast<int>(pushed.size()));
        QCOMPARE(history.count(), static_cast<int>(kept.size()));
        QVERIFY(history.bytes() <= bytes || history.count() == 1);
        // Undo walks back exactly the kept steps, newest first, and no further.
        QStringList undone;
        while (history.canUndo()) {
            // Undo offers the newest first, so prepending brings the texts back into pushing
            // order.
            undone.prepend(history.undoText());
            history.undo();
        }
        QCOMPARE(undone, kept);
        // With five pushed and three kept, 2 remain in effect: the dropped steps can no longer be
        // undone.
        QCOMPARE(made, static_cast<int>(pushed.size() - kept.size()));
        // With nothing left to undo, this call must change nothing.
        history.undo();
        QCOMPARE(made, static_cast<int>(pushed.size() - kept.size()));
        while (history.canRedo()) {
            history.redo();
        }
        QCOMPARE(made, static_cast<int>(pushed.size()));
    }

    void aNewStepDropsWhatWasUndone() {
        job::Job job;
        job::JobHistory history(job);
        int made = 0;
        for (const std::size_t size : {1U, 2U, 3U}) {
            history.push(std::make_unique<SizedCommand>(size, &made));
        }
        history.undo();
        history.undo();
        // After two undos the step of 1 remains; pushing 7 discards the undone 2 and 3, which
        // leaves 1 + 7 = 8 bytes.
        history.push(std::make_unique<SizedCommand>(7, &made));
        QCOMPARE(history.count(), 2);
        QVERIFY(!history.canRedo());
        QCOMPARE(history.undoText(), QStringLiteral("7"));
        QCOMPARE(history.bytes(), std::size_t{8});
    }
};

QTEST_GUILESS_MAIN(JobHistoryTest)
#include "test_job_history.moc"

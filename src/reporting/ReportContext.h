#pragma once

#include "ReportData.h"

#include <QHash>
#include <QString>

#include <deque>
#include <vector>
#include <string>

#include <kainjow/mustache.hpp>

// What a template's placeholders read while one part is rendered: the variables of the record
// being printed and, for a section, of each detail row or group; names match without regard to
// case. It answers the template syntax described in lst/README.md: formats after a colon, totals
// (Suma., Numar., Min., Max., Medie.), groups (Grupuri.) and conditions (NAME?).
class ReportContext final : public kainjow::mustache::basic_context<std::string> {
public:
    using Data = kainjow::mustache::basic_data<std::string>;

    // Totals of a field over rows no longer kept, added up as the rows came, in their order.
    struct Total {
        double sum = 0;
        double least = 0;
        double greatest = 0;
        qint64 amount = 0;   // the sum in ten-thousandths, while every number is an amount
        bool amounts = true;
        int numbers = 0;   // rows whose value reads as a number
        int filled = 0;    // rows whose value is not empty
        void add(const QString &contents);
        // Suma, Numar, Min, Max or Medie in the format.
        QString text(const QString &function, const QString &format) const;
    };

    // What a body rendered in pieces (the text before the rows, one row, the text after them) reads
    // that needs every row at once. In the piece after the rows, the totals answer instead of rows.
    struct Watch {
        int rowLists = 0;           // reads of the record's list of rows
        bool beforeRows = false;    // a total or Detalii? read before the rows
        bool inRows = false;        // a total, Detalii or a group read inside a row
        bool groups = false;
        const QHash<QString, Total> *totals = nullptr;
        int rowCount = -1;
        bool unforeseen = false;    // a total over a field that was not added up
    };

    void setWatch(Watch *watch) { m_watch = watch; }

    // rows are the detail rows the root answers for Detalii and for totals (may be null).
    ReportContext(const ReportRecord &root, const QList<ReportRecord> *rows);

    void push(const Data *data) override;
    void pop() override;
    const Data *get(const std::string &name) const override;
    const Data *get_partial(const std::string &) const override { return nullptr; }

private:
    // A record of values, with the rows under it when it is the root or a group.
    struct Frame {
        const ReportRecord *record = nullptr;
        const QList<ReportRecord> *rows = nullptr;
    };

    const Frame *frameOf(const Data *data) const;
    // A list kept for the whole rendering (its items are frames).
    const Data *keep(Data data) const;
    // A value kept until the frame it was read in is popped.
    const Data *value(Data data) const;
    const Data *find(const QString &bare, bool condition, const QString &format) const;
    const Data *rowsList(Frame frame) const;
    const Data *groups(Frame frame, const QString &field) const;
    const Data *aggregate(const QString &function, const QString &field, const QString &format) const;

    // Whether a read of totals or of every row happens where a streamed rendering cannot answer it.
    void watchTotals() const;

    Watch *m_watch = nullptr;
    mutable const Data *m_rootRows = nullptr;
    size_t m_rowDepth = 0;   // the stack's depth inside the first row; 0 outside it
    bool m_rowDone = false;
    std::vector<const Data *> m_stack;
    Data m_root;
    mutable QHash<const Data *, Frame> m_frames;
    mutable QHash<QString, const Data *> m_lists;
    mutable std::deque<Data> m_owned;
    mutable std::deque<Data> m_values;
    std::vector<size_t> m_marks;   // m_values' size at each push
    mutable std::deque<ReportRecord> m_records;
    mutable std::deque<QList<ReportRecord>> m_rowSets;
};

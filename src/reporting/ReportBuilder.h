#pragma once

#include "ReportData.h"
#include "ReportDocument.h"
#include "ReportTemplate.h"

#include <QString>
#include <memory>
#include <vector>

class ReportFlow;
class ReportText;

// Builds a report as its records come: a block's detail rows are rendered one at a time and kept
// only as text, which a long report keeps in a scratch file, so that what the report holds while
// it is built and laid out does not grow with its rows. A body that needs every row at once
// (groups, a total above the rows) keeps its rows until the block ends and is rendered whole.
class ReportBuilder {
public:
    explicit ReportBuilder(std::shared_ptr<const ReportTemplate> tpl);
    ~ReportBuilder();
    ReportBuilder(const ReportBuilder &) = delete;
    ReportBuilder &operator=(const ReportBuilder &) = delete;

    // Starts the next block (a master record) with its variables.
    void startBlock(const ReportRecord &variables);
    // Adds a detail row to the current block; false when its text could not be kept (see error()).
    bool addRow(const ReportRecord &fields);
    // Ends the last block and lays the report out into document; false when preparing stopped it
    // or the text could not be kept (error() then says why).
    bool finish(ReportDocument &document, const ReportDocument::Preparing &preparing = {});
    QString error() const { return m_error; }

    // Detail rows the report layer holds as records in this process now, and the most it held
    // since resetRowsPeak(): a streamed body holds none.
    static qint64 rowsHeld();
    static qint64 rowsPeak();
    static void resetRowsPeak();
    // Counts rows handed to the report layer whole (a block's rows given at once) as held while
    // this lives.
    class HeldRows {
    public:
        explicit HeldRows(qint64 rows);
        ~HeldRows();
        HeldRows(const HeldRows &) = delete;
        HeldRows &operator=(const HeldRows &) = delete;

    private:
        qint64 m_rows;
    };

private:
    struct Block;
    void close();

    std::shared_ptr<const ReportTemplate> m_template;
    std::shared_ptr<ReportText> m_text;
    std::vector<ReportDocument::Body> m_bodies;
    std::unique_ptr<Block> m_block;
    QString m_error;
};

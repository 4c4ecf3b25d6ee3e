/*
 * Counts, in process-wide atomics, the detail rows the report layer holds as records, and feeds a
 * ReportTemplate block by block. addRow either renders a streamed block's rows as they come into a
 * ReportFlow over one shared ReportText, or keeps the rows of a block the template cannot stream.
 * close turns each block into a ReportDocument::Body, and finish lays all the bodies out in one
 * pass.
 */
#include "ReportBuilder.h"

#include "ReportFlow.h"

#include <atomic>

namespace {

std::atomic<qint64> g_rows{0};
std::atomic<qint64> g_rowsPeak{0};

void countRows(qint64 delta)
{
    const qint64 held = g_rows += delta;
    qint64 peak = g_rowsPeak.load();
    // On failure compare_exchange_weak reloads peak, so the loop ends once the peak is at least
    // held; concurrent callers keep the larger value.
    while (held > peak && !g_rowsPeak.compare_exchange_weak(peak, held)) {
    }
}

}

struct ReportBuilder::Block {
    ReportRecord variables;
    bool started = false;   // the first row decided how the body is rendered
    std::unique_ptr<ReportTemplate::BodyStream> stream;
    std::shared_ptr<ReportFlow> flow;
    QList<ReportRecord> rows;   // only for a body rendered whole

    // The block gives back the rows it counted when close or the builder destroys it.
    ~Block() { countRows(-rows.size()); }
};

ReportBuilder::ReportBuilder(std::shared_ptr<const ReportTemplate> tpl)
    : m_template(std::move(tpl)), m_text(std::make_shared<ReportText>())
{
}

ReportBuilder::~ReportBuilder() = default;

qint64 ReportBuilder::rowsHeld() { return g_rows.load(); }
qint64 ReportBuilder::rowsPeak() { return g_rowsPeak.load(); }
void ReportBuilder::resetRowsPeak() { g_rowsPeak = g_rows.load(); }

ReportBuilder::HeldRows::HeldRows(qint64 rows) : m_rows(rows) { countRows(m_rows); }
ReportBuilder::HeldRows::~HeldRows() { countRows(-m_rows); }

void ReportBuilder::startBlock(const ReportRecord &variables)
{
    close();
    m_block = std::make_unique<Block>();
    m_block->variables = variables;
}

bool ReportBuilder::addRow(const ReportRecord &fields)
{
    if (!m_block)
        startBlock({});
    Block &b = *m_block;
    if (!b.started) {
        b.started = true;
        // A null stream means the body needs every row at once, so the block keeps its rows
        // instead.
        b.stream = m_template->streamBody(b.variables, fields);
        if (b.stream) {
            b.flow = std::make_shared<ReportFlow>(m_text);
            if (!b.flow->append(b.stream->head()))
                m_error = m_text->error();
        }
    }
    if (!b.stream) {
        b.rows.append(fields);
        countRows(1);
        return true;
    }
    const QString row = b.stream->row(fields);
    // After the first error, rows are still rendered but no longer appended, and every later call
    // returns false.
    if (m_error.isEmpty() && !b.flow->append(row))
        m_error = m_text->error();
    return m_error.isEmpty();
}

void ReportBuilder::close()
{
    if (!m_block)
        return;
    Block &b = *m_block;
    std::shared_ptr<ReportFlow> flow = b.flow;
    if (b.stream) {
        if (m_error.isEmpty() && !flow->append(b.stream->tail()))
            m_error = m_text->error();
        flow->finish();
    } else {
        // The whole body is rendered from the kept rows; resetting m_block below uncounts them.
        flow = std::make_shared<ReportFlow>(m_template->renderBody(ReportBlock{b.variables, b.rows}));
    }
    m_bodies.push_back(ReportDocument::Body{b.variables, std::move(flow)});
    m_block.reset();
}

bool ReportBuilder::finish(ReportDocument &document, const ReportDocument::Preparing &preparing)
{
    close();
    if (!m_error.isEmpty()) {
        m_error = QStringLiteral("Raportul nu a putut fi pregatit: %1").arg(m_error);
        // A failed report still leaves the document built with no bodies, so it shows no partial
        // output.
        document.build(m_template, {});
        return false;
    }
    const bool built = document.build(m_template, std::move(m_bodies), preparing);
    // Rows that could not be read back from the scratch file are not laid out as blank ones.
    if (const QString unread = document.error(); !unread.isEmpty()) {
        m_error = QStringLiteral("Raportul nu a putut fi pregatit: %1").arg(unread);
        document.build(m_template, {});
        return false;
    }
    return built;
}

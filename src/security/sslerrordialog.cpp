/*
 * Builds the question shown when a certificate has errors, with the question on top, a details
 * label below it and Yes/No buttons underneath. The details stay hidden until setProblem fills
 * them with the host and the problem lines. Yes accepts and No rejects, so the caller reads the
 * answer from the result of exec.
 */
#include "security/sslerrordialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SSLErrorDialog::SSLErrorDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SSLErrorDialog"));
    QFont font = this->font();
    font.setPointSize(14);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    auto* question
        = new QLabel(tr("This site uses an invalid security certificate. Add an exeption?"), this);
    question->setObjectName(QStringLiteral("questionLabel"));
    question->setWordWrap(true);
    layout->addWidget(question);

    details_ = new QLabel(this);
    details_->setObjectName(QStringLiteral("detailsLabel"));
    details_->setWordWrap(true);
    // Plain text keeps host names and error strings from being read as rich-text markup.
    details_->setTextFormat(Qt::PlainText);
    QFont small = font;
    small.setPointSize(11);
    details_->setFont(small);
    details_->hide();
    layout->addWidget(details_);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    yes_ = new QPushButton(tr("&Yes"), this);
    yes_->setObjectName(QStringLiteral("yesButton"));
    no_ = new QPushButton(tr("&No"), this);
    no_->setObjectName(QStringLiteral("noButton"));
    for (QPushButton* button : { yes_, no_ }) {
        button->setMinimumSize(140, 73);
        buttons->addWidget(button);
    }
    // Trusting a host is never what a stray Return means.
    yes_->setAutoDefault(false);
    // No is the default button, so Return refuses.
    no_->setDefault(true);
    layout->addLayout(buttons);
    connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
    connect(no_, &QPushButton::clicked, this, &QDialog::reject);
}

void SSLErrorDialog::setProblem(const QString& host, const QStringList& problems)
{
    QStringList lines;
    // The host is always the first line, and each problem follows on its own line.
    lines << host;
    lines << problems;
    details_->setText(lines.join(QLatin1Char('\n')));
    details_->setVisible(true);
}

#pragma once

#include <QObject>

#include <utility>
#include <vector>

class KestroSession;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The wizard's car and owner pages: the car number through the file service (it names the
// file), the other texts and the comments through the record, as the Configuration tab edits
// them; the labels of the file state, the injectors and the dates. Follows every change made
// elsewhere (a file loaded, a configuration read).
class StepByStepClientFields : public QObject {
    Q_OBJECT
public:
    StepByStepClientFields(KestroSession &session, QWidget &carPage, QWidget &ownerPage);

    void refresh();
    void applyTexts();

private:
    QLineEdit *addText(QFormLayout *form, const char *name, const char *captionKey,
                       const char *fieldKey);
    void showCarNumber();
    void showLabels();
    void enableFields();

    KestroSession &m_session;
    QLineEdit *m_carNum = nullptr;
    QLabel *m_carFile = nullptr;
    QLabel *m_injectors = nullptr;
    QLabel *m_dateSave = nullptr;
    QLabel *m_dateCurrent = nullptr;
    QPlainTextEdit *m_comments = nullptr;
    std::vector<std::pair<QLineEdit *, QString>> m_texts; // editor, field key
    std::vector<std::pair<QLabel *, QString>> m_captions; // caption, text key
    std::vector<QWidget *> m_clientFields;                // enabled with a car number
    bool m_refreshing = false;
};

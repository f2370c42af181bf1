#pragma once

// The home card of the newest gallery photos ("תמונות אחרונות"): the three
// latest photos the parent may see as square thumbnails; "ראה הכל" and a
// tap on a thumbnail run the open action (the gallery tab).

#include "screens/parent/home/parent_home_card.h"

#include <QJsonObject>
#include <QList>

namespace nuvela {

class ParentGalleryWidget : public ParentHomeCard {
    Q_OBJECT
public:
    ParentGalleryWidget(AuthProvider *auth, OpenAction open, QWidget *parent = nullptr);

    const QList<QJsonObject> &photos() const { return m_photos; }
    bool hasError() const { return m_error; }
    // The addresses of the thumbnails shown, in order.
    QStringList shownAddresses() const;

protected:
    QCoro::Task<> fetch(bool silent) override;
    void render() override;

private:
    bool m_error = false;
    QList<QJsonObject> m_photos;
};

} // namespace nuvela

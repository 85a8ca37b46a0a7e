// User-created content (the store's workshop): finding the player's subscribed items, and
// making and uploading new ones. This store has none, so the base class is the service: every
// operation does nothing and answers false, null or nothing. The package file system asks
// GetWorkshopItems for content folders to mount and gets none.
//
//     zanArray<zanStr> folders;
//     if ( zanSocial::cUserContent->GetWorkshopItems(folders) ) { ... }   // never on this store
#pragma once

#include "framework/zstring.h"

template <class T> class zanArray;
class zanDict;

// An item the player subscribed to, as a store with user content describes it.
struct subscribeditem_t;

class zanSocialContentManager {
  public:
    constexpr zanSocialContentManager() = default;
    virtual ~zanSocialContentManager() = default;

    // Appends the folders of the subscribed items; false (folders untouched) when there are none.
    virtual bool GetWorkshopItems(zanArray<zanStr> &folders) {
        (void)folders;
        return false;
    }
    virtual bool IsItemNew(zanDict &item) {
        (void)item;
        return true;
    }
    virtual zanStr ItemIDToString(subscribeditem_t *item) {
        (void)item;
        return zanStr();
    }

    // Publishing and managing items. Without user content nothing takes part in them.
    virtual bool AddSerializedData() { return false; }
    virtual bool BackupData() { return false; }
    virtual void FreeNewItem() {}
    virtual void FreeSubscribedItems() {}
    virtual void FreeUploadItem() {}
    virtual void ShowLicense() {}
    virtual void ShowURL() {}
    virtual bool SubmitUpload() { return false; }
    virtual bool AddFilesToUpload() { return false; }
    virtual bool AddThumbnail() { return false; }
    virtual bool CheckUploadProgress() { return false; }
    virtual bool CreateNewItem() { return false; }
    virtual bool FetchSubscribedItems() { return false; }
    virtual bool StartItemUpload() { return false; }
    virtual bool UpdateExistingItem() { return false; }
};

namespace zanSocial {
extern zanSocialContentManager *cUserContent;
}

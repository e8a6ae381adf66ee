/*
 * Keeps a text strip at the bottom of the interface in step with what the preferences report about
 * saving. addTo hangs the object under the primary root, onStart builds a backdrop and a label
 * there, both hidden, and onLateFrame asks text() for the current message each frame. An empty
 * message means there is nothing to report and hides both; shown_ holds the last one applied, so
 * the widgets are touched only on a change.
 */
#include "ui/store_notice.h"

#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"
#include "state/global_objects.h"

namespace plk {

namespace {

// Over the windows, the overlays and the drawn cursor's plane.
constexpr int kNoticeDepth = 2000;
constexpr float kStripHeight = 76.0f;

}  // namespace

StoreNotice* StoreNotice::addTo(Engine& engine) {
    ui::UIRoot* root = ui::UIRoot::primary(engine);
    if (!root) return nullptr;
    // onStart anchors the strip to this object's parent, so it must be created under the root.
    GameObject* o = Scene(engine).createObject("store notice", root->owner());
    o->markSurviveSceneLoads();
    return o->addComponent<StoreNotice>();
}

void StoreNotice::onStart() {
    const Scene objects = scene();
    GameObject* root = gameObject().parent();
    GameObject* back = objects.createObject("store notice backdrop", &gameObject());
    back_ = back->addComponent<ui::Texture>();
    back_->color = Color(0.12f, 0.05f, 0.08f, 0.88f);
    back_->depth = kNoticeDepth;
    back_->leftAnchor.set(root, 0.0f, 0.0f);
    back_->rightAnchor.set(root, 1.0f, 0.0f);
    back_->bottomAnchor.set(root, 0.0f, 0.0f);
    back_->topAnchor.set(root, 0.0f, kStripHeight);
    GameObject* text = objects.createObject("store notice text", &gameObject());
    label_ = text->addComponent<ui::Label>();
    label_->color = Color(1.0f, 0.93f, 0.75f, 1.0f);
    label_->fontSize = 19.0f;
    label_->overflow = ui::Overflow::Shrink;
    // One above the backdrop, which would otherwise share its depth.
    label_->depth = kNoticeDepth + 1;
    label_->leftAnchor.set(root, 0.0f, 14.0f);
    label_->rightAnchor.set(root, 1.0f, -14.0f);
    label_->bottomAnchor.set(root, 0.0f, 4.0f);
    // With the strip 76 high, the text runs from 4 to 72.
    label_->topAnchor.set(root, 0.0f, kStripHeight - 4.0f);
    // Matches the empty shown_: onLateFrame returns early on an unchanged message, so a strip left
    // active here would stay up blank.
    back->setActive(false);
    text->setActive(false);
}

std::string StoreNotice::text() const {
    const Preferences& prefs = this->prefs();
    const GlobalObjects* g = findGlobalObjects(engine());
    // Without a shared state the text is English.
    const bool de = g && g->current_language == "DE";
    switch (prefs.notSaved()) {
        case NotSaved::OtherGame:
            return de ? "Plinkora läuft schon mit diesem Datenordner: Was du hier spielst, wird nicht gespeichert."
                      : "Plinkora is already running with this data folder: nothing you play here is saved.";
        case NotSaved::NewerVersion:
            return de ? "Dein Spielstand stammt aus einer neueren Version von Plinkora. Er bleibt, wie er ist; "
                        "diese Sitzung wird nicht gespeichert."
                      : "Your saved game is from a newer version of Plinkora. It is kept as it is; this session "
                        "is not saved.";
        case NotSaved::Unusable:
            return (de ? "Der Spielstand kann nicht benutzt werden (" : "Your saved game cannot be used (") +
                   prefs.notSavedReason() +
                   (de ? "). Diese Sitzung wird nicht gespeichert." : "). This session is not saved.");
        case NotSaved::No: break;
    }
    // Reached only when no case above returned, so a session that is not saved at all outranks a
    // failed save.
    if (prefs.savingFails())
        return (de ? "Speichern ist fehlgeschlagen (" : "Saving has failed (") + prefs.saveFailure() +
               (de ? "). Dein Fortschritt bleibt erhalten, solange das Spiel läuft, und wird gespeichert, sobald "
                     "es wieder geht."
                   : "). Your progress is kept while the game runs and is saved as soon as saving works again.");
    return {};
}

void StoreNotice::onLateFrame() {
    if (!label_ || !back_) return;
    const std::string now = text();
    // Comparing whole texts also catches a language switch or a new failure reason.
    if (now == shown_) return;
    shown_ = now;
    label_->text = now;
    label_->owner()->setActive(!now.empty());
    back_->owner()->setActive(!now.empty());
}

}  // namespace plk

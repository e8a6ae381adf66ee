/*
 * Drives the pop-up texts as small phase machines polled every frame: a step starts tweens, moves
 * the phase on, and the next step waits until the tween in question is no longer enabled. A
 * missing tween counts as not running, so the phases still advance without it. The score text ends
 * by destroying its object, while the two bonus texts deactivate theirs and clear their state so
 * that they can be shown again.
 */
#include "ui/floating_messages.h"

#include "platform/scene.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/number_format.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/widget.h"
#include "state/global_objects.h"

namespace plk {

void FloatingMessage::onStart() {
    globals = findOrCreateGlobalObjects(engine());
    global_game_object = globals ? globals->owner() : nullptr;
    label = gameObject().getComponent<ui::Label>();
    tween = gameObject().getComponent<ui::TweenPosition>();
    alpha_tween = gameObject().getComponent<ui::TweenAlpha>();
    scale_tween = gameObject().getComponent<ui::TweenScale>();
}

bool FloatingMessage::scaleRunning() const { return scale_tween && scale_tween->enabled(); }
bool FloatingMessage::positionRunning() const { return tween && tween->enabled(); }
bool FloatingMessage::alphaRunning() const { return alpha_tween && alpha_tween->enabled(); }

void FloatingMessage::playScale(float from, float to, float seconds, bool reset) {
    if (!scale_tween) return;
    // The rewind happens under the old end values; the new ones are written after it.
    if (reset) scale_tween->resetToBeginning();
    scale_tween->from = Vec3(from, from, 1.0f);
    scale_tween->to = Vec3(to, to, 1.0f);
    scale_tween->duration = seconds;
    scale_tween->playForward();
}

void FloatingMessage::pop(float peak, bool begin) {
    if (begin) {
        playScale(0.2f, peak, 0.3f, false);
        phase = 1;
    }
    if (phase == 1 && !scaleRunning()) {
        playScale(peak, 1.0f, 0.3f, true);
        phase = 2;
    }
}

void ScoreMessage::onFrame() {
    if (!label) return;
    const bool anchored = static_cast<bool>(label->leftAnchor.target);
    const float now = gameTime();
    // 1. The box keeps its size while it follows its anchor.
    if (anchored) label->setDimensions(584, 56);
    // 2. Begin: pop, rise and fade in at the anchor's place.
    if (!initiated && anchored) {
        // Set only once an anchor target exists; until then the message waits in phase 0.
        initiated = true;
        label->setDimensions(584, 56);
        label->leftAnchor.absolute = 0;
        label->rightAnchor.absolute = 0;
        label->topAnchor.absolute = 50;
        label->bottomAnchor.absolute = 0;
        label->applyAnchors();
        // Read after applyAnchors(), so the rise starts from the anchored place: from a local y of
        // 100 it goes to 140.
        const Vec3 p = gameObject().localPosition();
        if (tween) {
            tween->from = p;
            tween->to = p + Vec3(0, 40, 0);
            tween->duration = 0.3f;
            tween->playForward();
        }
        timer = now + 0.3f;
        if (alpha_tween) {
            alpha_tween->duration = 0.15f;
            alpha_tween->from = 0;
            alpha_tween->to = 1;
            alpha_tween->playForward();
        }
        playScale(0.2f, 2.5f, 0.15f, false);
        phase = 1;
    }
    // 3. After the pop: settle, and sink from the top of the rise to below the start.
    if (phase == 1 && !scaleRunning()) {
        playScale(2.5f, 2.0f, 0.15f, true);
        if (tween) {
            // The top is saved before the tween's end is overwritten, and the position is read
            // after the rewind. With a rise from 100 to 140, the object is back at 100, so the
            // sink runs from 140 to -50.
            const Vec3 top = tween->to;
            tween->resetToBeginning();
            const Vec3 here = gameObject().localPosition();
            tween->from = top;
            tween->to = here + Vec3(0, -150, 0);
            tween->duration = 2.0f;
            tween->playForward();
        }
        phase = 2;
    }
    // 4. After the settle: fade out over the sink.
    if (phase == 2 && !scaleRunning()) {
        if (alpha_tween) {
            alpha_tween->resetToBeginning();
            // Takes over the 2 s that the previous step gave the sink.
            alpha_tween->duration = tween ? tween->duration : 2.0f;
            alpha_tween->from = 1;
            alpha_tween->to = 0;
            alpha_tween->playForward();
        }
        phase = 3;
    }
    // 5. The sink is over: gone.
    if (phase == 3 && !positionRunning()) scene().destroy(&gameObject());
}

void IngameBonusMessage::onFrame() {
    // Begin, or begin again with a new text: the scene's rise and fade, and a pop.
    const bool begin = !initiated;
    if (begin) {
        initiated = true;
        for (ui::Tween* t : {static_cast<ui::Tween*>(scale_tween.get()), static_cast<ui::Tween*>(tween.get()),
                             static_cast<ui::Tween*>(alpha_tween.get())})
            if (t) {
                // Position and alpha keep the ends and durations they already have; those of the
                // scale are replaced by pop() right after.
                t->resetToBeginning();
                t->setEnabled(true);
            }
    }
    pop(1.2f, begin);
    // The rise decides when the text goes. Clearing initiated and phase lets the next activation
    // begin afresh.
    if (phase == 2 && !positionRunning()) {
        gameObject().setActive(false);
        initiated = false;
        phase = 0;
    }
}

void TimeBonusMessage::onFrame() {
    const bool begin = !initiated;
    if (begin) {
        initiated = true;
        // The text is built once per showing, so a later change of value or language does not
        // reach it until the next one.
        if (label) {
            const bool de = globals && globals->current_language == "DE";
            label->text = (de ? "Zeit Bonus: " : "Time Bonus: ") + ui::formatGrouped(engine(), value);
        }
    }
    pop(1.5f, begin);
    // Phase 2 with the scale at rest means that the way back to normal size is finished. Growth,
    // return and fade take 0.3 + 0.3 + 3.0 s, about 3.6 s in all.
    if (phase == 2 && !scaleRunning()) {
        if (alpha_tween) {
            alpha_tween->resetToBeginning();
            alpha_tween->from = 1;
            alpha_tween->to = 0;
            alpha_tween->duration = 3.0f;
            alpha_tween->playForward();
        }
        phase = 3;
    }
    if (phase == 3 && !alphaRunning()) {
        initiated = false;
        phase = 0;
        // The rewind returns alpha to its starting 1; the begin step never sets alpha, so without
        // this the next showing would start faded out.
        if (scale_tween) scale_tween->resetToBeginning();
        if (alpha_tween) alpha_tween->resetToBeginning();
        if (tween) tween->resetToBeginning();
        gameObject().setActive(false);
    }
}

}  // namespace plk

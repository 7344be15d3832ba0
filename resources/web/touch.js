// Makes a mouse act like a finger, as it does everywhere else in the app: dragging scrolls, a flick coasts, and neither
// counts as a click. Real fingers are left to the engine.
(function () {
    "use strict";

    const slop = 10;
    const restMilliseconds = 80;
    const decayPerMillisecond = 0.997;
    const slowestSpeed = 0.02; // pixels a millisecond

    let drag = null;
    let coasting = 0;
    let swallowsClick = false;

    function scrollerFor(element, isVertical) {
        for (; element && element !== document.documentElement; element = element.parentElement) {
            const style = getComputedStyle(element);
            const overflows = isVertical ? element.scrollHeight > element.clientHeight
                                         : element.scrollWidth > element.clientWidth;
            if (overflows && /auto|scroll/.test(isVertical ? style.overflowY : style.overflowX))
                return element;
        }
        return document.scrollingElement;
    }

    function scroll({ scroller, isVertical }, distance) {
        scroller.scrollBy({ [isVertical ? "top" : "left"]: distance, behavior: "instant" });
    }

    function coast(motion, before) {
        coasting = requestAnimationFrame(now => {
            const elapsed = Math.max(0, now - before);
            scroll(motion, motion.speed * elapsed);
            motion.speed *= decayPerMillisecond ** elapsed;
            coasting = 0;
            if (Math.abs(motion.speed) > slowestSpeed)
                coast(motion, now);
        });
    }

    addEventListener("pointerdown", event => {
        cancelAnimationFrame(coasting);
        coasting = 0;
        swallowsClick = false;
        const isField = event.target.closest?.("input, textarea, select, [contenteditable]");
        drag = event.pointerType === "mouse" && event.button === 0 && !isField
            ? { target: event.target, x: event.clientX, y: event.clientY, time: event.timeStamp, speed: 0 }
            : null;
    }, true);

    addEventListener("pointermove", event => {
        if (!drag || !event.buttons)
            return;
        const dx = drag.x - event.clientX;
        const dy = drag.y - event.clientY;
        if (!drag.scroller) {
            if (Math.hypot(dx, dy) < slop)
                return;
            drag.isVertical = Math.abs(dy) >= Math.abs(dx);
            drag.scroller = scrollerFor(drag.target, drag.isVertical);
            swallowsClick = true;
        }
        const distance = drag.isVertical ? dy : dx;
        const speed = distance / Math.max(8, event.timeStamp - drag.time);
        scroll(drag, distance);
        Object.assign(drag, { x: event.clientX, y: event.clientY, time: event.timeStamp, speed: (drag.speed + speed) / 2 });
    }, true);

    addEventListener("pointerup", event => {
        if (drag?.scroller && event.timeStamp - drag.time < restMilliseconds)
            coast(drag, performance.now());
        drag = null;
    }, true);

    addEventListener("click", event => {
        if (swallowsClick) {
            event.preventDefault();
            event.stopImmediatePropagation();
        }
        swallowsClick = false;
    }, true);

    addEventListener("dragstart", event => event.preventDefault(), true);
})();

// Runs in the bare WebKitGTK page: the engine's own floor for showing a streamed answer. The page holds
// as many paragraphs as the chat view renders; a timer releases stamped tokens on the same schedule as
// the gateway's stamped stream (slot n at start + n × interval, stamped with its slot), and they are
// appended to the last paragraph at most once per animation frame, as the chat view applies them. The
// chat benchmark's probe measures them exactly as it does in the app. engineFloor.mjs fills in the
// probe, the chunk count and the rate.
async () => {
  const chunks = __CHUNKS__;
  const intervalMs = 1000 / __RATE__;
  const scroller = document.querySelector("main");
  for (let index = 0; index < 40; index += 1) {
    const paragraph = document.createElement("p");
    paragraph.textContent = `Settled message ${index}: ` + "a sentence of an earlier answer, ".repeat(12);
    scroller.appendChild(paragraph);
  }
  const live = document.createElement("p");
  scroller.appendChild(live);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  (__PROBE__)();

  let pending = "";
  let frame = null;
  const apply = () => {
    frame = null;
    live.textContent += pending;
    pending = "";
    scroller.scrollTop = scroller.scrollHeight;
  };
  const start = Date.now() + 20;
  let released = 0;
  await new Promise((resolve) => {
    const release = () => {
      while (released < chunks && start + released * intervalMs <= Date.now()) {
        pending += ` s${Math.round(start + released * intervalMs)} `;
        released += 1;
      }
      if (pending !== "" && frame === null) frame = requestAnimationFrame(apply);
      if (released === chunks) resolve();
      else setTimeout(release, Math.max(0, start + released * intervalMs - Date.now()));
    };
    setTimeout(release, 20);
  });
  const deadline = Date.now() + 10_000;
  while (Date.now() < deadline) {
    const { seen, pending: unpainted } = window.__chatStreamProbe.progress();
    if (seen >= chunks && unpainted === 0) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return window.__chatStreamProbe.results();
}

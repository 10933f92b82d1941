// Laying out one label, as every frame does for every visible label: a long text must cost what
// its visible lines cost, not what its whole length would.
#include <benchmark/benchmark.h>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace {

void BM_LabelLayout(benchmark::State& state) {
    Engine::HeadlessHost host;
    auto& canvasObject = Engine::GameObject::CreateUI("Canvas");
    canvasObject.AddComponent<Engine::Canvas>();
    auto& go = Engine::GameObject::CreateUI("Label", &canvasObject.transform());
    go.rectTransform().sizeDelta = {600, 200};
    auto& text = go.AddComponent<Engine::Text>();
    text.fontSize = 40;
    while (text.text.size() < static_cast<std::size_t>(state.range(0))) text.text += "lorem ipsum ";
    for (auto _ : state) benchmark::DoNotOptimize(text.Layout());
}
BENCHMARK(BM_LabelLayout)->Arg(100)->Arg(10000)->Arg(100000);

}  // namespace

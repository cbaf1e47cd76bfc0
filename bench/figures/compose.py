# Composing twenty stacked opaque pages, of which only the top one shows, against composing that one page alone.
FIGURES = {"occlusion_20x": 2}


def measure(host):
    return {"occlusion_20x": host("BM_ComposeTwentyPages")["time"] / host("BM_ComposeOnePage")["time"]}

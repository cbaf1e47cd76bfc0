FIGURES = {"blend_vs_pixman": 1.25}


def measure(host):
    return {"blend_vs_pixman": host("BlendOurs")["time"] / host("BlendPixman")["time"]}

FIGURES = {"conditions_10x": 12}


def measure(host):
    return {"conditions_10x": host("EvaluateConditions/10000")["time"] / host("EvaluateConditions/1000")["time"]}

FIGURES = {"search_10x": 12}


def measure(host):
    return {"search_10x": host("SearchQuestions/10000")["time"] / host("SearchQuestions/1000")["time"]}

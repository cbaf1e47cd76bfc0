# The most pool and heap that setup holds while a user opens every page of every form set.
FIGURES = {"peak_pool_mib": 64}


def measure(host):
    return {"peak_pool_mib": host("BM_SetupTour")["peak_pool_mib"]}

#include "app/application.h"

int main(int argc, char** argv)
{
    return runLumora(argc, argv);
}

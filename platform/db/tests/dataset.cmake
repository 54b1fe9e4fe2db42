vireo_add_test(NAME test_dataset SOURCES test_dataset.cpp test_dataset_fields.cpp LIBS VireoDb)
